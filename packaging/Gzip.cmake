# cmake -DIN=FILE -DOUT=FILE.gz -P Gzip.cmake: compresses as Debian wants its
# man pages and changelogs, gzip -9 without the file's name and time stamp.
execute_process(COMMAND gzip -9nc ${IN} OUTPUT_FILE ${OUT} COMMAND_ERROR_IS_FATAL ANY)
