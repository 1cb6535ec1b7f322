/* Preloaded into the program to make the TrueType layer refuse to start, so
 * that the entry function's answer to that failure can be checked. */
int TTF_Init(void) { return -1; }
