/* Preloaded into the program so that no audio device opens although SDL's
 * audio subsystem started: the game must run on in silence. */
typedef struct SDL_AudioSpec SDL_AudioSpec;
int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained) {
    (void)desired;
    (void)obtained;
    return -1;
}
