// Textures (decoded images kept in memory so they can be uploaded again after
// a change of video mode) and the shared, reference-counted materials that
// say how a mesh surface is drawn.
#pragma once

#include <GL/gl.h>
#include <SDL/SDL.h>

#include <string>

struct Texture {
    std::string name;  // the ArchivePath it was loaded from
    SDL_Surface* surface = nullptr;
    int glName = -1;
    int wrapS = GL_REPEAT;
    int wrapT = GL_REPEAT;
    int envMode = GL_MODULATE;
    int format = GL_RGB;
    int internalFormat = GL_RGB8;
    int minFilter = GL_LINEAR;
    int magFilter = GL_LINEAR;
    bool mipmap = false;

    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Frees the surface and the OpenGL texture; every field back to its default.
    void Reset();
    // Decodes the image into its upload form; does not upload.
    bool Load(const char* path);
    // Hands the kept pixels to OpenGL (generating a name when there is none).
    bool Upload();
    // An empty surface in the upload form of 16, 24 or 32 bits.
    bool CreateBlank(int width, int height, int bits);
};

// Decodes an image from an ArchivePath; the caller frees the surface.
SDL_Surface* LoadImage(const char* path);

enum MaterialFlags : unsigned {
    MatTextured = 0x02,
    MatEnvMap = 0x04,
    MatTwoSided = 0x08,
    MatLit = 0x10,
    MatBlended = 0x20,
    MatSmooth = 0x40,
};

struct Material {
    std::string name;  // at most 255 characters, the key in the library
    int refCount = 1;
    unsigned flags = 0;
    float alpha = 0.0f;
    int blendMode = 1;  // 1 alpha blend, 2 additive, 5 alpha blend keeping depth writes
    float ambient[3] = {0, 0, 0};
    float diffuse[3] = {0, 0, 0};
    float specular[3] = {0, 0, 0};
    Texture* baseTexture = nullptr;  // owned
    Texture* envTexture = nullptr;   // owned
    Material* next = nullptr;
};

struct MaterialLibrary {
    Material* first = nullptr;
    int count = 0;
};

extern MaterialLibrary g_Materials;
// Set by the scenes from the MipMapping option before loading objects.
extern bool MipmapNewTextures;

// The material of that name with one more reference, created when new.
Material* GetMaterial(const char* name);
Material* FindMaterial(const char* name);
// Drops one reference; the last one destroys the material and its textures.
void ReleaseMaterial(Material* material);
// Destroys every material whatever its reference count (program end).
void ClearMaterials();

// Replace the base or environment texture by a new one loaded from path.
// Null (and no texture) when the image cannot be loaded.
Texture* LoadBaseTexture(Material& material, const char* path);
Texture* LoadEnvTexture(Material& material, const char* path);
// Takes ownership of an already loaded texture as environment map.
bool SetEnvTexture(Material& material, Texture* texture);
// Uploads both textures again (after the video mode was reopened).
void UploadTextures(Material& material);

// OpenGL state around the drawing of one mesh.
void ApplyMaterial(const Material& material);
void EndMaterial(const Material& material);
