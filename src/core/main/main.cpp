// The process entry: everything lives in the core library so that tests can
// drive the same start-up and loop.
int ZorvathMain(int argc, char** argv);

int main(int argc, char** argv) { return ZorvathMain(argc, argv); }
