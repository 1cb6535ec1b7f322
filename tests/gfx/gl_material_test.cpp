// Textures and materials against a real context: upload forms, mipmaps,
// reference counts, the state ApplyMaterial leaves, and objects whose
// materials carry textures.
#include <gtest/gtest.h>

#include "gfx/objet3d.h"
#include "gl_fixture.h"
#include "test_images.h"

namespace {

// Opens the screen, writes four small images and points the model and texture directories at them.
// MipmapNewTextures is a global flag, so it is cleared both before and after each test.
// ClearMaterials empties the shared table so that no material or reference count reaches the next
// test.
class MaterialGL : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        ASSERT_TRUE(EnsureScreen());
        PlainState();
        dir = TestDir("materials");
        MipmapNewTextures = false;
        // Solid colours: red RGB, half-transparent green RGBA, palette blue.
        ASSERT_TRUE(WritePng(dir + "rgb.png", 4, 4, 2, std::vector<uint8_t>(48, 0)));
        std::vector<uint8_t> rgb;
        for (int i = 0; i < 16; i++) rgb.insert(rgb.end(), {255, 0, 0});
        ASSERT_TRUE(WritePng(dir + "rgb.png", 4, 4, 2, rgb));
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 16; i++) rgba.insert(rgba.end(), {0, 255, 0, 128});
        ASSERT_TRUE(WritePng(dir + "rgba.png", 4, 4, 6, rgba));
        // All pixels hold index 1, the blue entry; entry 0 is a dark grey that would show if the
        // indices were misread.
        ASSERT_TRUE(WritePng(dir + "pal.png", 4, 4, 3, std::vector<uint8_t>(16, 1), {9, 9, 9, 0, 0, 255}));
        ASSERT_TRUE(WriteBmp16(dir + "rgb16.bmp", 4, 4, std::vector<uint16_t>(16, 0x7C00)));  // 5-5-5 red
        SetObjectDirectory(dir.c_str());
        SetTextureDirectory(dir.c_str());
    }
    void TearDown() override {
        ClearMaterials();
        MipmapNewTextures = false;
    }
    std::string P(const char* f) const { return dir + f; }
};

// Asks about the texture bound at the moment of the call, so the right one must be bound first.
// The same goes for LevelWidth.
int TexParam(GLenum what) {
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, what, &v);
    return v;
}

// A level that was never given an image reports width 0, which is how the tests see that there are
// no mipmaps.
int LevelWidth(int level) {
    GLint v = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &v);
    return v;
}

// Draws a texture over the whole window with GL_REPLACE and returns the centre pixel.
std::array<int, 3> DrawTexture(const Texture& t) {
    // Goes first because it turns texturing off again. The texture must already be uploaded, as
    // its glName is bound here.
    PlainState();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(t.glName));
    // Takes the texel colour as it is. With blending off, alpha has no effect on the result, so
    // half-transparent green still reads as 0, 255, 0.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);  // clockwise on screen: the front side
    glTexCoord2f(0, 1), glVertex2f(-1, 1);
    glTexCoord2f(1, 1), glVertex2f(1, 1);
    glTexCoord2f(1, 0), glVertex2f(1, -1);
    glTexCoord2f(0, 0), glVertex2f(-1, -1);
    glEnd();
    return Pixel(320, 240);
}

}  // namespace

TEST_F(MaterialGL, ImagesTakeTheirUploadForm) {
    // bits is the depth of the surface after Load, not of the file: the palette image comes out as
    // 24-bit RGB.
    struct Case {
        const char* file;
        int bits, format, internalFormat;
        std::array<int, 3> colour;
    } cases[] = {
        {"rgb.png", 24, GL_RGB, GL_RGB8, {255, 0, 0}},
        {"rgba.png", 32, GL_RGBA, GL_RGBA8, {0, 255, 0}},
        {"pal.png", 24, GL_RGB, GL_RGB8, {0, 0, 255}},
        {"rgb16.bmp", 16, GL_RGB, GL_RGB5, {255, 0, 0}},  // widened to 8 bits per channel for the upload
    };
    for (const Case& c : cases) {
        Texture t;
        ASSERT_TRUE(t.Load(P(c.file).c_str())) << c.file;
        EXPECT_EQ(P(c.file), t.name);
        EXPECT_EQ(c.bits, t.surface->format->BitsPerPixel) << c.file;
        EXPECT_EQ(c.format, t.format) << c.file;
        EXPECT_EQ(c.internalFormat, t.internalFormat) << c.file;
        EXPECT_EQ(-1, t.glName) << c.file;  // Load does not upload
        ASSERT_TRUE(t.Upload()) << c.file;
        EXPECT_EQ(c.colour, DrawTexture(t)) << c.file;
    }
    Texture empty;
    // Without a surface there is nothing to upload, and glName keeps the -1 that stands for no GL
    // texture.
    EXPECT_FALSE(empty.Upload());
    EXPECT_EQ(-1, empty.glName);
}

TEST_F(MaterialGL, FailedAndRepeatedLoads) {
    Texture t;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(t.Load("zip:data.pak,data/none.png"));
    EXPECT_EQ("Couldn't load texture zip:data.pak,data/none.png\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(-1, t.glName);
    EXPECT_EQ(nullptr, t.surface);

    ASSERT_TRUE(t.Load(P("rgb.png").c_str()));
    ASSERT_TRUE(t.Upload());
    // Loading into a texture that is already uploaded deletes its GL texture and sets glName back
    // to -1, so Upload has to be called again before drawing.
    const GLuint old = GLuint(t.glName);
    ASSERT_TRUE(glIsTexture(old));
    ASSERT_TRUE(t.Load(P("pal.png").c_str()));
    EXPECT_EQ(-1, t.glName);
    EXPECT_FALSE(glIsTexture(old));
    t.Reset();
    EXPECT_EQ(nullptr, t.surface);
    EXPECT_TRUE(t.name.empty());

    ASSERT_TRUE(t.CreateBlank(8, 4, 16));
    EXPECT_EQ(16, t.surface->format->BitsPerPixel);
    EXPECT_EQ(GL_RGB5, t.internalFormat);
    ASSERT_TRUE(t.CreateBlank(8, 4, 32));
    EXPECT_EQ(GL_RGBA, t.format);
    EXPECT_FALSE(t.CreateBlank(8, 4, 8));
}

TEST_F(MaterialGL, ReferencesAndTheTexturesTheyKeepAlive) {
    Material* a = GetMaterial("vitre");
    // GetMaterial returns the existing entry for a known name and adds a reference, while
    // FindMaterial only looks, so the count stays at 2 below. Names are case-sensitive.
    Material* b = GetMaterial("vitre");
    ASSERT_EQ(a, b);
    EXPECT_EQ(2, a->refCount);
    EXPECT_EQ(1, g_Materials.count);
    EXPECT_EQ(a, FindMaterial("vitre"));
    EXPECT_EQ(2, a->refCount);
    EXPECT_EQ(nullptr, FindMaterial("Vitre"));

    // These starting values show that an RGBA base texture overrides them: the blend mode becomes
    // 1 and alpha 1.0, which leaves the transparency to the texels.
    a->alpha = 0.3f;
    a->blendMode = 2;
    ASSERT_NE(nullptr, LoadBaseTexture(*a, P("rgba.png").c_str()));
    EXPECT_TRUE(a->flags & MatBlended);
    EXPECT_EQ(1, a->blendMode);
    EXPECT_FLOAT_EQ(1.0f, a->alpha);
    ASSERT_NE(nullptr, LoadEnvTexture(*a, P("rgb.png").c_str()));
    // Saved now because the material and its textures are gone after the last release, while the
    // glIsTexture checks still need the names.
    const GLuint base = GLuint(a->baseTexture->glName), env = GLuint(a->envTexture->glName);
    EXPECT_TRUE(glIsTexture(base) && glIsTexture(env));

    // a and b point to the same material, so a can still be read after the first release but not
    // after the second.
    ReleaseMaterial(a);
    EXPECT_EQ(1, a->refCount);
    EXPECT_TRUE(glIsTexture(base));
    ReleaseMaterial(b);
    EXPECT_EQ(0, g_Materials.count);
    EXPECT_EQ(nullptr, FindMaterial("vitre"));
    EXPECT_FALSE(glIsTexture(base));
    EXPECT_FALSE(glIsTexture(env));
    ReleaseMaterial(nullptr);

    Material* c = GetMaterial("c");
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, LoadBaseTexture(*c, P("missing.png").c_str()));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(nullptr, c->baseTexture);
}

TEST_F(MaterialGL, MipmapsOnlyForTexturesAttachedWhileAsked) {
    Texture bare;
    // The flag takes effect when a texture is attached through LoadBaseTexture or LoadEnvTexture;
    // a plain Load and Upload ignores it.
    MipmapNewTextures = true;
    ASSERT_TRUE(bare.Load(P("rgb.png").c_str()));
    ASSERT_TRUE(bare.Upload());
    EXPECT_FALSE(bare.mipmap);
    EXPECT_EQ(GL_LINEAR, TexParam(GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(0, LevelWidth(1));

    Material* m = GetMaterial("mip");
    Texture* t = LoadBaseTexture(*m, P("rgb.png").c_str());
    ASSERT_NE(nullptr, t);
    EXPECT_TRUE(t->mipmap);
    glBindTexture(GL_TEXTURE_2D, GLuint(t->glName));
    EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, TexParam(GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_LINEAR, TexParam(GL_TEXTURE_MAG_FILTER));
    EXPECT_EQ(2, LevelWidth(1));

    MipmapNewTextures = false;
    // Same file as the base texture, yet without mipmaps: the flag counts at each attachment, and
    // the earlier texture's setting does not carry over.
    Texture* plain = LoadEnvTexture(*m, P("rgb.png").c_str());
    ASSERT_NE(nullptr, plain);
    EXPECT_FALSE(plain->mipmap);
}

TEST_F(MaterialGL, ApplyAndEndMaterialState) {
    // Each row gives the flags and blend mode that go in and the GL state expected after
    // ApplyMaterial. Mode 1 stops depth writes, mode 2 adds to the background with GL_ONE, and
    // mode 5 blends like 1 but keeps depth writes. The mode counts only with MatBlended set: the
    // opaque rows carry 1 as well and do not blend.
    struct Case {
        const char* what;
        unsigned flags;
        int blendMode;
        bool blend, depthWrites, cull, twoSide, lighting, texturing;
        int blendDst;
        float alpha;
    } cases[] = {
        {"opaque lit", MatLit, 1, false, true, true, false, true, false, GL_ONE_MINUS_SRC_ALPHA, 1.0f},
        {"blended", MatLit | MatBlended, 1, true, false, true, false, true, false, GL_ONE_MINUS_SRC_ALPHA, 0.4f},
        {"additive", MatBlended, 2, true, false, true, false, false, false, GL_ONE, 0.4f},
        {"blended keeping depth", MatBlended, 5, true, true, true, false, false, false, GL_ONE_MINUS_SRC_ALPHA, 0.4f},
        {"two-sided", MatLit | MatTwoSided, 1, false, true, false, true, true, false, GL_ONE_MINUS_SRC_ALPHA, 1.0f},
        {"textured", MatTextured, 1, false, true, true, false, false, true, GL_ONE_MINUS_SRC_ALPHA, 1.0f},
        {"environment map is unlit", MatLit | MatEnvMap, 1, false, true, true, false, false, true,
         GL_ONE_MINUS_SRC_ALPHA, 1.0f},
    };
    for (const Case& c : cases) {
        Material m;
        m.flags = c.flags;
        m.blendMode = c.blendMode;
        // Only blended rows expect this 0.4; the others expect 1.0. In the same way the ambient
        // and diffuse values below reach GL only when lighting ends up on; otherwise 1.0 is sent
        // in their place.
        m.alpha = 0.4f;
        m.ambient[0] = 0.25f;
        m.diffuse[1] = 0.5f;
        // Gives each row the same starting blend function, so that what the additive row sets
        // cannot reach the row after it.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        ApplyMaterial(m);
        GLboolean mask;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        GLint twoSide, dst;
        glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
        glGetIntegerv(GL_BLEND_DST, &dst);
        float colour[4], ambient[4], diffuse[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        EXPECT_EQ(c.blend, bool(glIsEnabled(GL_BLEND))) << c.what;
        EXPECT_EQ(c.depthWrites, bool(mask)) << c.what;
        EXPECT_EQ(c.cull, bool(glIsEnabled(GL_CULL_FACE))) << c.what;
        EXPECT_EQ(c.twoSide, bool(twoSide)) << c.what;
        EXPECT_EQ(c.lighting, bool(glIsEnabled(GL_LIGHTING))) << c.what;
        EXPECT_EQ(c.texturing, bool(glIsEnabled(GL_TEXTURE_2D))) << c.what;
        // The destination factor has no effect while blending is off, so it is checked only for
        // blended rows.
        if (c.blend) {
            EXPECT_EQ(c.blendDst, dst) << c.what;
        }
        EXPECT_FLOAT_EQ(c.alpha, colour[3]) << c.what;
        EXPECT_FLOAT_EQ(c.lighting ? 0.25f : 1.0f, ambient[0]) << c.what;
        EXPECT_FLOAT_EQ(c.lighting ? 0.5f : 1.0f, diffuse[1]) << c.what;
        EXPECT_FLOAT_EQ(c.alpha, diffuse[3]) << c.what;
        // EndMaterial has to put these three states back because later drawing depends on them:
        // with the depth mask off, for example, even glClear leaves the depth buffer untouched.
        EndMaterial(m);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
        EXPECT_TRUE(mask) << c.what;
        EXPECT_FALSE(twoSide) << c.what;
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << c.what;
    }
}

TEST_F(MaterialGL, ObjectTexturesDecideBlendingShadingAndEnvironment) {
    File3do f;
    f.meshes = {QuadMesh("verre", "verre", 0, 0, 1, 1), QuadMesh("phare", "phare", 0, 0, 1, 1),
                QuadMesh("chrome", "chrome", 0, 0, 1, 1)};
    MaterialRecord3do verre = PlainMaterial("verre", 0, 1, 0.5f);
    verre.baseTexture = "rgba.png";
    MaterialRecord3do phare = PlainMaterial("phare", 1);  // unlit
    phare.baseTexture = "rgb.png";
    MaterialRecord3do chrome = PlainMaterial("chrome", 0, 1);  // says flat
    chrome.envTexture = "rgb.png";
    f.materials = {verre, phare, chrome};
    ASSERT_TRUE(Write3doFile(P("car.3do").c_str(), f));
    Objet3D o;
    ASSERT_TRUE(o.Load("car.3do"));

    const Material* v = o.FindMesh("verre")->material;
    EXPECT_EQ(unsigned(MatLit | MatTextured | MatBlended), v->flags);
    // Mode 5 comes from loading the whole object; LoadBaseTexture alone leaves mode 1 for the same
    // kind of texture.
    EXPECT_EQ(5, v->blendMode);
    EXPECT_FLOAT_EQ(1.0f, v->alpha);  // an RGBA texture gives the transparency
    const Material* p = o.FindMesh("phare")->material;
    EXPECT_EQ(unsigned(MatTextured), p->flags);
    // The texture of this unlit material replaces the colour outright, while the environment
    // texture below is modulated.
    EXPECT_EQ(GL_REPLACE, p->baseTexture->envMode);
    EXPECT_EQ(0, o.FindMesh("phare")->shading);
    const Mesh3D* c = o.FindMesh("chrome");
    EXPECT_EQ(unsigned(MatLit | MatEnvMap), c->material->flags);
    // The environment map wins over the flat shading in the record: the mesh gets mode 4 and
    // vertex normals, which point along z for a quad in the xy plane.
    EXPECT_EQ(4, c->shading);
    EXPECT_NEAR(1.0f, c->vertexNormals[0].z, 1e-6f);
    EXPECT_EQ(GL_MODULATE, c->material->envTexture->envMode);

    File3do broken = f;
    // A new name is needed because "verre" is still held by o, and materials are shared by name.
    broken.materials[0].name = "autre";
    broken.meshes[0].materialName = "autre";
    broken.materials[0].baseTexture = "absent.png";
    ASSERT_TRUE(Write3doFile(P("broken.3do").c_str(), broken));
    Objet3D b;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(b.Load("broken.3do"));
    EXPECT_EQ("Couldn't load texture " + P("absent.png") + "\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(3, b.meshCount);  // kept for the owner to release
    b.DrawObject();              // meshes without their material draw nothing
    b.Clear();
    // Clear must release whatever the failed load took, or the name would stay in the table.
    EXPECT_EQ(nullptr, FindMaterial("autre"));
}
