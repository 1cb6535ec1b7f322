// Commits the undefined behaviour named by its argument (see CMakeLists.txt).
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// volatile keeps the compiler from folding the operations away.
volatile int g_Big = INT_MAX;
volatile int g_Shift = 40;
volatile unsigned char g_Raw = 7;
volatile int g_Index = 4;

int main(int argc, char** argv) {
    const char* kind = argc > 1 ? argv[1] : "none";
    int result = 0;
    if (std::strcmp(kind, "signed-overflow") == 0) {
        result = g_Big + 1;
    } else if (std::strcmp(kind, "shift") == 0) {
        result = 1 << g_Shift;
    } else if (std::strcmp(kind, "null-reference") == 0) {
        int* volatile p = nullptr;
        int& r = *p;
        result = static_cast<int>(reinterpret_cast<long>(&r) & 1);
    } else if (std::strcmp(kind, "bad-bool") == 0) {
        bool b;
        unsigned char raw = g_Raw;
        std::memcpy(&b, &raw, 1);
        result = b ? 1 : 2;
    } else if (std::strcmp(kind, "array-bounds") == 0) {
        int cells[4] = {1, 2, 3, 4};
        result = cells[g_Index];
    } else if (std::strcmp(kind, "none") != 0) {
        return 2;
    }
    std::printf("%d\n", result);
    return 0;  // reached after UB only when the sanitizer let it pass
}
