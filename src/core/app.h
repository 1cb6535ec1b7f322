// The spine of the program: entry, start-up, the main loop and shutdown.
#pragma once

int ZorvathMain(int argc, char** argv);
bool Startup();
void MainLoop();
void Shutdown();

// Ends the process from the middle of a game (a level file or theme that
// cannot be loaded): normal shutdown, SDL_Quit, this status.
[[noreturn]] void EndProgramFromGame(int status);
