/* Toggles port 1 from the timer 0 interrupt: a reset jump, an interrupt
 * vector and a little code, as sdcc lays them out (not in ascending order). */
#include <8051.h>

volatile unsigned char ticks;

void timer0(void) __interrupt(1) {
    ++ticks;
}

void main(void) {
    TMOD = 0x01;
    ET0 = 1;
    EA = 1;
    TR0 = 1;
    for (;;) {
        if (ticks & 0x10)
            P1 = ~P1;
    }
}
