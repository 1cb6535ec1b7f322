// The loop every modal screen of the front end runs (best scores, load,
// save, name and code entry, demo list, credits, in-game messages): one
// skeleton so that each screen only says how it draws, what a frame
// advances and what an event does.
//
//   class CreditsScreen : public ModalScreen {
//     void Draw() override { ...scene, Begin2D, texts, End2D... }
//     void HandleEvent(const SDL_Event& e) override {
//       if (e.type == SDL_KEYUP) Finish();
//     }
//   };
//   CreditsScreen s; s.Run();
//
// Each frame: the frame clock steps, the music is updated (unless
// updateMusic is cleared), the mouse is sampled into g_App.MouseState,
// Update(step) runs, Draw() fills the back buffer, the buffers are swapped,
// then every pending event goes to HandleEvent (unless readEvents is
// cleared, as for a short pause). A quit event ends the screen and stays
// queued for the loop that ends the program. The clock is reset when Run starts so the
// first frame does not count the time spent before it.
#pragma once

#include <SDL.h>

class ModalScreen {
public:
    virtual ~ModalScreen() = default;
    void Run();
    bool Finished() const { return done_; }

protected:
    virtual void Update(float step) { (void)step; }
    virtual void Draw() = 0;
    virtual void HandleEvent(const SDL_Event& event) { (void)event; }
    void Finish() { done_ = true; }

    bool updateMusic = true;
    bool readEvents = true;

private:
    bool done_ = false;
};

// Pointer position, relative motion and buttons into g_App.MouseState.
void SampleMouseState();
