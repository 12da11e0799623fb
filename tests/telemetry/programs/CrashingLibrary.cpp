// Stands for another maker's plug-in that crashes; built into a library
// inside a ".vst3" bundle so that the crash record must not name it.

extern "C" __attribute__ ((visibility ("default"), noinline)) void orvelTestCrashHere()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 42;
}
