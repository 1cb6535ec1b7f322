// The demo recording in memory: the inputs of the level being played, or of
// the demo being played back, with the playback cursor.
#pragma once

#include <cstdint>

constexpr int DemoCapacity = 64000;

enum DemoCode : uint8_t {
    DemoWest = 1,
    DemoEast = 2,
    DemoNorth = 3,
    DemoSouth = 4,
    DemoUndo = 5,
    DemoBomb = 6,
};

struct DemoRecording {
    uint8_t codes[DemoCapacity];
    int32_t length = 0;
    int32_t position = 0;  // next code to play back
};

// One per thread: the solver runs the rules on several threads at once.
extern thread_local DemoRecording g_DemoRecording;

// Length and position 0, buffer zeroed.
void ClearDemoRecording();
void ClearDemoRecording(DemoRecording& r);
// Stores the code when there is room; a full recording drops it. Callers
// only append while no demo is played back.
void AppendDemoCode(uint8_t code);
void AppendDemoCode(DemoRecording& r, uint8_t code);

// The next valid playback code (1..6), or 0 when the recording is used up.
// Codes outside 1..6 (only a damaged file holds them) are skipped.
uint8_t NextPlaybackCode(DemoRecording& r);
