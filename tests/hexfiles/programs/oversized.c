/* More code than the chip's 8192 bytes: a table of 9000 bytes. sdcc links it
 * only with a larger --code-size. */
#include <8051.h>

__code const unsigned char table[9000] = {1, 2, 3};

void main(void) {
    unsigned int i;
    for (i = 0;; ++i)
        P1 = table[i % sizeof table];
}
