// The saved-game reader over arbitrary bytes. Accepted files are loaded as
// the game loads them and played on for a while: a saved grid may hold any
// bytes and the car any cell, so this also walks the rules over boards no
// level file has.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/state/app_state.h"
#include "fuzz_game_common.h"
#include "game/controller.h"
#include "game/demo.h"
#include "game/game_state.h"
#include "game/savegame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzGameSetUp();
    SavedGameFile save;
    if (!DecodeSavedGame(data, size, save)) return 0;
    std::vector<uint8_t> again = EncodeSavedGame(save);
    // The encoder always adds the mirror flags; the rest must be the input.
    size_t body = again.size() - SavedGameTrailerBytes;
    if (body > size || !std::equal(again.begin(), again.begin() + body, data)) std::abort();

    InScratchDir scratch;
    std::FILE* f = std::fopen("save/save00.qmb", "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    ListSaveSlots();
    if (g_SaveSlots[0].slot != 0) std::abort();
    if (!ReadSavedGame(0)) std::abort();
    g_App.GameActive = true;
    g_App.MenuActive = false;
    g_App.DemoPlayback = false;
    StartLoadedGame();
    if (g_Game.carX != save.carX || g_Game.carY != save.carY || g_Game.moves != save.moves) std::abort();

    // Play on with the saved recording as the keys.
    static const int arrows[4] = {KeyLeft, KeyRight, KeyUp, KeyDown};
    g_FrameClock.step = 1;
    size_t n = save.codes.size() < 200 ? save.codes.size() : 200;
    for (size_t i = 0; i < n && g_App.GameActive; ++i) {
        GameInput in;
        uint8_t c = save.codes[i];
        if (c % 8 < 4) in.Hold(arrows[c % 4]);
        else if (c % 8 == 4) in.Release(KeySpace);
        else if (c % 8 == 5) in.Release(KeyReturn);
        RunGameFrame(in);
        if (!OnBoard(g_Game.carX, g_Game.carY)) std::abort();
    }
    return 0;
}
