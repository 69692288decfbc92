// A DLL that a test puts where a program must not look for DLLs.
extern "C" __declspec(dllexport) int plantedMarker() { return 42; }
