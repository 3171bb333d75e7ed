/* A 256-byte table in code memory, sent to port 1 in a loop: a long run of
 * code, so that records of 251 and 255 bytes are full. */
#include <8051.h>

__code const unsigned char wave[256] = {
    128, 131, 134, 137, 140, 143, 146, 149, 152, 155, 158, 162, 165, 167, 170, 173,
    176, 179, 182, 185, 188, 190, 193, 196, 198, 201, 203, 206, 208, 211, 213, 215,
    218, 220, 222, 224, 226, 228, 230, 232, 234, 235, 237, 238, 240, 241, 243, 244,
    245, 246, 248, 249, 250, 250, 251, 252, 253, 253, 254, 254, 254, 255, 255, 255,
};

void main(void) {
    unsigned char i = 0;
    for (;;)
        P1 = wave[i++];
}
