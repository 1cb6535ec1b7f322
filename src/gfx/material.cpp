/*
 * Keeps named, reference-counted materials in one linked list and turns image files into the
 * OpenGL textures they own. An image goes from a resource stream to an SDL surface in one of three
 * pixel forms, and from there to a texture object; the surface is kept so that the pixels can be
 * uploaded again. ApplyMaterial sets the render state from a material's flags before its geometry
 * is drawn, and EndMaterial then takes back the state that would disturb later drawing. Uploading,
 * applying and deleting textures need a current OpenGL context.
 */
#include "gfx/material.h"

#include <GL/glu.h>
#include <SDL/SDL_image.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "res/resource.h"

MaterialLibrary g_Materials;
bool MipmapNewTextures = false;

namespace {

// The depth and masks describe the SDL surface, the last two fields what OpenGL is told about the
// same pixels; both halves must agree on the order of the channels.
struct UploadForm {
    int bits;
    Uint32 r, g, b, a;
    int format, internalFormat;
};

const UploadForm kForm24 = {24, 0x0000FF, 0x00FF00, 0xFF0000, 0, GL_RGB, GL_RGB8};
const UploadForm kForm16 = {16, 0x001F, 0x07E0, 0xF800, 0, GL_RGB, GL_RGB5};
const UploadForm kForm32 = {32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, GL_RGBA, GL_RGBA8};

// Eight-bit images hold palette indices, which the conversion in Texture::Load expands to 24-bit
// colour. Null means the depth is not supported.
const UploadForm* FormForDepth(int bits) {
    switch (bits) {
        case 8:
        case 24: return &kForm24;
        // Decoders report 5-5-5 images as 15 bits; they are the same
        // two-byte pixels as 5-6-5 ones and take the 16-bit form.
        case 15:
        case 16: return &kForm16;
        case 32: return &kForm32;
        default: return nullptr;
    }
}

SDL_Surface* CreateInForm(const UploadForm& f, int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f.bits, f.r, f.g, f.b, f.a);
}

// The pixels of a surface as tight rows for OpenGL (unpack alignment 1).
// 16-bit pixels are widened to three bytes here: OpenGL 1.1 has no packed
// 5-6-5 pixel type, and the texture keeps asking for GL_RGB5 inside.
bool TightPixels(SDL_Surface* s, std::vector<unsigned char>& out) {
    const int w = s->w, h = s->h;
    const int bpp = s->format->BytesPerPixel;
    const unsigned char* src = static_cast<const unsigned char*>(s->pixels);
    try {
        if (bpp == 2) {
            out.resize(size_t(w) * h * 3);
            unsigned char* d = out.data();
            for (int y = 0; y < h; y++) {
                const unsigned char* row = src + size_t(y) * s->pitch;
                for (int x = 0; x < w; x++) {
                    Uint16 p;
                    std::memcpy(&p, row + 2 * x, 2);
                    // Repeating the top bits at the bottom spreads the values over the full range:
                    // 31 becomes 248 | 7 = 255 and 0 stays 0, while a shift alone would end at
                    // 248.
                    const unsigned r = p & 0x1F, g = (p >> 5) & 0x3F, b = (p >> 11) & 0x1F;
                    *d++ = (unsigned char)((r << 3) | (r >> 2));
                    *d++ = (unsigned char)((g << 2) | (g >> 4));
                    *d++ = (unsigned char)((b << 3) | (b >> 2));
                }
            }
        } else {
            // The surface pitch may include padding, so rows are copied one at a time to close the
            // gaps.
            const size_t rowBytes = size_t(w) * bpp;
            out.resize(rowBytes * h);
            for (int y = 0; y < h; y++) std::memcpy(out.data() + rowBytes * y, src + size_t(y) * s->pitch, rowBytes);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Takes the pointer by reference so that the owner's slot is null afterwards; an empty slot is
// fine, since deleting null does nothing.
void DestroyTexture(Texture*& t) {
    delete t;
    t = nullptr;
}

// A material owns both textures, so one Texture must not be put into two materials or it would be
// deleted twice.
void DestroyMaterial(Material* m) {
    DestroyTexture(m->baseTexture);
    DestroyTexture(m->envTexture);
    delete m;
}

// Steps shared by the two texture slots once the image is loaded.
void AttachTexture(Material& m, Texture& t) {
    // An image with an alpha channel switches blending on by itself and overwrites blendMode and
    // alpha, so other values have to be set after the texture is attached.
    if (t.format == GL_RGBA) {
        m.flags |= MatBlended;
        m.blendMode = 1;
        m.alpha = 1.0f;
    }
    // Has to happen before Upload, which reads mipmap and the filters.
    t.mipmap = MipmapNewTextures;
    if (t.mipmap) {
        t.minFilter = GL_LINEAR_MIPMAP_LINEAR;
        t.magFilter = GL_LINEAR;
        // A texture handed to SetEnvTexture may already have its texture object, whereas one fresh
        // from LoadSlot does not.
        if (t.glName != -1) {
            glBindTexture(GL_TEXTURE_2D, GLuint(t.glName));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.minFilter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.magFilter);
        }
    }
}

Texture* LoadSlot(Material& m, Texture*& slot, const char* path) {
    // The old texture goes first, so a failed load leaves the slot empty and not with the previous
    // picture.
    DestroyTexture(slot);
    Texture* t = new (std::nothrow) Texture;
    if (!t) return nullptr;
    if (!t->Load(path)) {
        delete t;
        return nullptr;
    }
    slot = t;
    AttachTexture(m, *t);
    t->Upload();
    return t;
}

}  // namespace

Texture::~Texture() {
    Reset();
}

void Texture::Reset() {
    if (surface) SDL_FreeSurface(surface);
    surface = nullptr;
    // A glName of -1 stands for no texture object.
    if (glName != -1) {
        GLuint n = GLuint(glName);
        glDeleteTextures(1, &n);
    }
    glName = -1;
    name.clear();
    wrapS = wrapT = GL_REPEAT;
    envMode = GL_MODULATE;
    format = GL_RGB;
    internalFormat = GL_RGB8;
    minFilter = magFilter = GL_LINEAR;
    mipmap = false;
}

SDL_Surface* LoadImage(const char* path) {
    SDL_RWops* rw = OpenResourceStream(path);
    if (!rw) return nullptr;
    // The 0 leaves the stream open, so it is closed here whether or not decoding worked.
    SDL_Surface* image = IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
    return image;
}

bool Texture::Load(const char* path) {
    name.assign(path, strnlen(path, 1023));
    // The old object and pixels go before the new image is read, so a failed load leaves the
    // texture empty. Unlike Reset, wrap modes, filters and envMode are kept.
    if (glName != -1) {
        GLuint n = GLuint(glName);
        glDeleteTextures(1, &n);
        glName = -1;
    }
    if (surface) SDL_FreeSurface(surface);
    surface = nullptr;

    SDL_Surface* image = LoadImage(path);
    if (!image) {
        std::fprintf(stderr, "Couldn't load texture %s\n", path);
        return false;
    }
    const UploadForm* form = FormForDepth(image->format->BitsPerPixel);
    if (!form) {
        std::fputs("Bad Texture format\n", stderr);
        SDL_FreeSurface(image);
        return false;
    }
    // The 1 x 1 surface merely lends its pixel format to SDL_ConvertSurface.
    SDL_Surface* model = CreateInForm(*form, 1, 1);
    if (model) {
        surface = SDL_ConvertSurface(image, model->format, SDL_SWSURFACE);
        SDL_FreeSurface(model);
    }
    SDL_FreeSurface(image);
    if (!surface) {
        std::fprintf(stderr, "Couldn't convert surface texture %s\n", path);
        return false;
    }
    format = form->format;
    internalFormat = form->internalFormat;
    return true;
}

bool Texture::Upload() {
    if (!surface || !surface->pixels) return false;
    // An existing name is used again, so materials that bind it need no change. After the context
    // was replaced, binding the old name creates the object anew in the new one.
    if (glName == -1) {
        GLuint n = 0;
        glGenTextures(1, &n);
        glName = int(n);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(glName));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    std::vector<unsigned char> pixels;
    const bool ok = TightPixels(surface, pixels);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!ok) return false;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // gluBuild2DMipmaps makes the smaller levels and scales sizes that are not powers of two. With
    // a mipmap filter and level 0 alone, the texture would be incomplete and draw as if texturing
    // were off.
    if (mipmap)
        gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, surface->w, surface->h, GLenum(format), GL_UNSIGNED_BYTE,
                          pixels.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, surface->w, surface->h, 0, GLenum(format), GL_UNSIGNED_BYTE,
                     pixels.data());
    return true;
}

bool Texture::CreateBlank(int width, int height, int bits) {
    if (bits != 16 && bits != 24 && bits != 32) return false;  // 15 is not a form of its own
    const UploadForm* form = FormForDepth(bits);
    // The new surface is made before the old one is freed, so a failure changes nothing. The
    // texture object keeps its former image until Upload.
    SDL_Surface* s = CreateInForm(*form, width, height);
    if (!s) return false;
    if (surface) SDL_FreeSurface(surface);
    surface = s;
    format = form->format;
    internalFormat = form->internalFormat;
    return true;
}

Material* FindMaterial(const char* name) {
    for (Material* m = g_Materials.first; m; m = m->next)
        if (m->name == name) return m;
    return nullptr;
}

// Asking again for a known name returns the same material with its count raised, so each call
// needs its own ReleaseMaterial.
Material* GetMaterial(const char* name) {
    if (Material* m = FindMaterial(name)) {
        m->refCount++;
        return m;
    }
    Material* m = new (std::nothrow) Material;
    if (!m) return nullptr;
    m->name.assign(name, strnlen(name, 255));
    m->next = g_Materials.first;
    g_Materials.first = m;
    g_Materials.count++;
    return m;
}

void ReleaseMaterial(Material* material) {
    if (!material) return;
    // link points at the pointer that leads to the current material, so unlinking the first one
    // needs no special case. A material that is not in the list is left alone.
    for (Material** link = &g_Materials.first; *link; link = &(*link)->next) {
        if (*link != material) continue;
        // A count of 2 drops to 1 and the material stays; a release at 1 destroys it with its
        // textures.
        if (material->refCount > 1) {
            material->refCount--;
            return;
        }
        *link = material->next;
        DestroyMaterial(material);
        g_Materials.count--;
        return;
    }
}

// Reference counts are ignored, so pointers obtained from GetMaterial are dead afterwards.
void ClearMaterials() {
    Material* m = g_Materials.first;
    while (m) {
        // Read before the material is deleted, because the link goes with it.
        Material* next = m->next;
        DestroyMaterial(m);
        m = next;
    }
    g_Materials.first = nullptr;
    g_Materials.count = 0;
}

Texture* LoadBaseTexture(Material& material, const char* path) {
    return LoadSlot(material, material.baseTexture, path);
}

Texture* LoadEnvTexture(Material& material, const char* path) {
    return LoadSlot(material, material.envTexture, path);
}

bool SetEnvTexture(Material& material, Texture* texture) {
    // Setting the texture already in the slot must not destroy it, as it is used again below. Any
    // other texture replaces the old one and belongs to the material from then on; null just
    // empties the slot.
    if (texture == material.envTexture) {
        if (!texture) return false;
    } else {
        DestroyTexture(material.envTexture);
        material.envTexture = texture;
    }
    if (!texture) return false;
    AttachTexture(material, *texture);
    return texture->Upload();
}

// Sends the kept pixels again, as is needed after ReopenScreen has replaced the context.
void UploadTextures(Material& material) {
    if (material.baseTexture) material.baseTexture->Upload();
    if (material.envTexture) material.envTexture->Upload();
}

void ApplyMaterial(const Material& m) {
    // Stays 1 unless MatBlended is set, so m.alpha has no effect on an unblended material.
    float alpha = 1.0f;
    if (m.flags & MatTextured) {
        glEnable(GL_TEXTURE_2D);
        if (m.baseTexture) {
            if (m.baseTexture->glName != -1) glBindTexture(GL_TEXTURE_2D, GLuint(m.baseTexture->glName));
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, m.baseTexture->envMode);
        }
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    if (m.flags & MatBlended) {
        glEnable(GL_BLEND);
        alpha = m.alpha;
        switch (m.blendMode) {
            case 1:
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                // Blended surfaces in modes 1 and 2 are tested against the depth buffer but not
                // written to it, so they do not hide what is drawn behind them later. Mode 5
                // leaves depth writing as it is.
                glDepthMask(GL_FALSE);
                break;
            case 2:
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                glDepthMask(GL_FALSE);
                break;
            case 5:
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                break;
            default: break;
        }
    } else {
        glDisable(GL_BLEND);
    }
    // Comes after the base texture because both use the same texture unit: with both flags set,
    // the environment texture replaces the base one.
    if (m.flags & MatEnvMap) {
        glEnable(GL_TEXTURE_2D);
        if (m.envTexture) {
            if (m.envTexture->glName != -1) glBindTexture(GL_TEXTURE_2D, GLuint(m.envTexture->glName));
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, m.envTexture->envMode);
        }
    }
    GLenum face;
    if (m.flags & MatTwoSided) {
        glDisable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        face = GL_FRONT_AND_BACK;
    } else {
        glEnable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
        face = GL_FRONT;
    }
    // An environment-mapped material is drawn unlit in white even when MatLit is set.
    if ((m.flags & MatLit) && !(m.flags & MatEnvMap)) {
        glEnable(GL_LIGHTING);
        glColor4f(1, 1, 1, alpha);
        const float amb[4] = {m.ambient[0], m.ambient[1], m.ambient[2], alpha};
        // With lighting on, OpenGL takes a vertex's alpha from the diffuse material colour, so
        // alpha has to be passed here as well as in glColor4f.
        const float dif[4] = {m.diffuse[0], m.diffuse[1], m.diffuse[2], alpha};
        glMaterialfv(face, GL_AMBIENT, amb);
        glMaterialfv(face, GL_DIFFUSE, dif);
    } else {
        glDisable(GL_LIGHTING);
        const float white[4] = {1, 1, 1, alpha};
        glMaterialfv(face, GL_AMBIENT, white);
        glMaterialfv(face, GL_DIFFUSE, white);
        glColor4f(1, 1, 1, alpha);
    }
}

// Pass the material given to ApplyMaterial with its flags unchanged. If depth writing stayed off,
// even glClear would leave the depth buffer as it was.
void EndMaterial(const Material& m) {
    if (m.flags & MatBlended) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    if (m.flags & MatTwoSided) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
}
