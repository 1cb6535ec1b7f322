#include "game/demo.h"

#include <cstring>

thread_local DemoRecording g_DemoRecording;

void ClearDemoRecording(DemoRecording& r) {
    std::memset(r.codes, 0, sizeof r.codes);
    r.length = 0;
    r.position = 0;
}
void ClearDemoRecording() { ClearDemoRecording(g_DemoRecording); }

void AppendDemoCode(DemoRecording& r, uint8_t code) {
    if (r.length < 0) r.length = 0;
    if (r.length < DemoCapacity) r.codes[r.length++] = code;
}
void AppendDemoCode(uint8_t code) { AppendDemoCode(g_DemoRecording, code); }

uint8_t NextPlaybackCode(DemoRecording& r) {
    if (r.position < 0) r.position = 0;
    const int end = r.length < DemoCapacity ? r.length : DemoCapacity;
    // Decision: a code outside 1..6 only comes from a damaged file: it is
    // skipped and the playback goes on with the next one in the same frame.
    while (r.position < end) {
        const uint8_t c = r.codes[r.position++];
        if (c >= DemoWest && c <= DemoBomb) return c;
    }
    return 0;
}
