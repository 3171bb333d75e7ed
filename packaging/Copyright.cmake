# moth_debian_copyright(LICENSE OUT): writes the package's copyright file in
# Debian's machine-readable format (copyright-format 1.0) from the project's
# LICENSE, so that the licence text is kept in one place.
function(moth_debian_copyright license out)
    file(READ ${license} text)
    if(NOT text MATCHES "^MIT License\n")
        message(FATAL_ERROR "${license}: not the MIT licence the copyright file names")
    endif()
    if(NOT text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
        message(FATAL_ERROR "${license}: no copyright line")
    endif()
    set(holder ${CMAKE_MATCH_1})
    # The licence's own words begin after the copyright line.
    string(REGEX REPLACE "^.*\nCopyright \\(c\\) [^\n]+\n\n" "" body "${text}")
    string(STRIP "${body}" body)
    # Each line of a field's text starts with a blank; an empty line is " .".
    string(REGEX REPLACE "\n\n" "\n.\n" body "${body}")
    string(REGEX REPLACE "\n" "\n " body "${body}")
    file(WRITE ${out}
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: MOTH

Files: *
Copyright: ${holder}
License: Expat

License: Expat
 ${body}
")
endfunction()
