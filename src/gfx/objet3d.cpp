/*
 * Loads 3D objects from files, draws them with OpenGL and blends instances between two shapes.
 * Load reads and parses a file, builds the meshes, fills in the materials, then links the two by
 * name and computes the normals that the resulting shading needs. An object keeps its meshes in a
 * linked list with the newest at the head, and its material list stands for one library reference
 * per entry. For morphing, CopyFrom makes an instance, SetMorphPair ties it to a start and an end
 * object, and ApplyMorph rewrites its arrays from theirs, so both must stay alive while it is
 * used.
 */
#include "gfx/objet3d.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <tuple>

#include "res/resource.h"

namespace {

// Both directories are put in front of file names exactly as given; no separator is inserted, so a
// path has to end with its own.
std::string ObjectDirectory;
std::string TextureDirectory;

// Largest difference per axis, not a distance, at which two positions still count as one point.
constexpr float kSamePosition = 0.000001f;

// A NaN coordinate fails these comparisons, so such a position does not even match itself.
bool SamePosition(const Vector3f& a, const Vector3f& b) {
    return std::fabs(a.x - b.x) <= kSamePosition && std::fabs(a.y - b.y) <= kSamePosition &&
           std::fabs(a.z - b.z) <= kSamePosition;
}

Vector3f Sub(const Vector3f& a, const Vector3f& b) {
    return Vector3f{a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3f Cross(const Vector3f& a, const Vector3f& b) {
    return Vector3f{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector comes back unchanged, so a triangle without area yields a zero normal instead of a
// division by zero.
Vector3f Unit(Vector3f v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len != 0) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    }
    return v;
}

// Unit normals of (B - A) x (C - A), the work buffer of the vertex normals.
bool TriangleNormals(const Mesh3D& m, std::vector<Vector3f>& out) {
    try {
        out.resize(m.triangleCount);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t t = 0; t < m.triangleCount; t++) {
        const Triangle3do& tri = m.triangles[t];
        const Vector3f& a = m.positions[tri.v[0]];
        // The edge order is the reverse of the one in ComputeFaceNormals; NegatedUnit turns the
        // sum round afterwards. With A=(0,0,0), B=(1,0,0), C=(0,1,0) this gives (0,0,1), which
        // ends as (0,0,-1), the same as the face normal.
        out[t] = Unit(Cross(Sub(m.positions[tri.v[1]], a), Sub(m.positions[tri.v[2]], a)));
    }
    return true;
}

Vector3f NegatedUnit(const Vector3f& sum) {
    Vector3f n = Unit(sum);
    return Vector3f{-n.x, -n.y, -n.z};
}

// Grid cells twice the tolerance wide: positions within the tolerance lie in
// the same or a neighbouring cell.
constexpr double kCell = 2.0 * 0.000001;
constexpr float kGridLimit = 1.0e6f;  // keeps cell numbers well inside int64

using CellKey = std::tuple<int64_t, int64_t, int64_t>;

// Rounds with floor, not by a plain cast, so cells keep one width across zero: x = -0.000001 gives
// about -0.5 and lands in cell -1, while a cast would merge it into cell 0. The limit of 1e6 gives
// cell numbers up to about 5e11.
CellKey CellOf(const Vector3f& p) {
    return CellKey{int64_t(std::floor(p.x / kCell)), int64_t(std::floor(p.y / kCell)),
                   int64_t(std::floor(p.z / kCell))};
}

// False for NaN as well as for far positions, because comparisons with NaN fail. CellOf must not
// see either, as the cast to int64 would be undefined for NaN.
bool Griddable(const Vector3f& p) {
    return std::fabs(p.x) < kGridLimit && std::fabs(p.y) < kGridLimit && std::fabs(p.z) < kGridLimit;
}

std::string Joined(const std::string& dir, const char* file) {
    return dir + file;
}

// Appends to bytes, so the caller passes an empty vector. An empty file counts as success; after a
// read error or lack of memory, bytes may hold part of the file.
bool ReadWhole(const char* path, std::vector<uint8_t>& bytes) {
    FILE* fp = std::fopen(path, "rb");
    if (!fp) return false;
    uint8_t buf[65536];
    size_t n;
    bool ok = true;
    try {
        while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    } catch (const std::bad_alloc&) {
        // The exception is caught here so that the file still gets closed below.
        ok = false;
    }
    if (std::ferror(fp)) ok = false;
    std::fclose(fp);
    return ok;
}

}  // namespace

// strnlen keeps at most 1023 characters and cuts a longer path without notice.
void SetObjectDirectory(const char* path) {
    ObjectDirectory.assign(path, strnlen(path, 1023));
}

void SetTextureDirectory(const char* path) {
    TextureDirectory.assign(path, strnlen(path, 1023));
}

// The pointer belongs to the stored string and may go stale at the next SetObjectDirectory.
const char* GetObjectDirectory() {
    return ObjectDirectory.c_str();
}

const char* GetTextureDirectory() {
    return TextureDirectory.c_str();
}

// --- Mesh3D -----------------------------------------------------------------

Mesh3D::~Mesh3D() {
    // Meshes built by Load and CopyFrom borrow their material from the object's list; only a mesh
    // marked as holding its own reference gives one back here.
    if (holdsMaterialRef) ReleaseMaterial(material);
}

// Sizes the five arrays together, so the counts always match them: either all are allocated or all
// are emptied and both counts are 0. Code that loops over the counts then stays within the arrays
// even after a failure.
bool Mesh3D::Allocate(uint32_t vertices, uint32_t tris) {
    try {
        positions.assign(vertices, Vector3f{});
        vertexNormals.assign(vertices, Vector3f{});
        texCoords.assign(vertices, TexCoord2f{});
        triangles.resize(tris);
        faceNormals.assign(tris, Vector3f{});
    } catch (const std::bad_alloc&) {
        positions.clear();
        vertexNormals.clear();
        texCoords.clear();
        triangles.clear();
        faceNormals.clear();
        vertexCount = triangleCount = 0;
        return false;
    }
    vertexCount = vertices;
    triangleCount = tris;
    return true;
}

void Mesh3D::ComputeFaceNormals() {
    for (uint32_t t = 0; t < triangleCount; t++) {
        const Triangle3do& tri = triangles[t];
        const Vector3f& a = positions[tri.v[0]];
        // The edges are taken as (C - A) x (B - A), which gives the normal its sign; swapping them
        // would light the other side.
        faceNormals[t] = Unit(Cross(Sub(positions[tri.v[2]], a), Sub(positions[tri.v[1]], a)));
    }
}

// Tests every triangle against every vertex, so the cost is vertexCount times triangleCount.
// Vertices are matched by position, not index, which smooths across seams where a point is stored
// twice. A triangle adds its unit normal once, whatever its size or number of matching corners.
bool Mesh3D::ComputeVertexNormalsQuadratic() {
    std::vector<Vector3f> work;
    if (!TriangleNormals(*this, work)) return false;
    for (uint32_t k = 0; k < vertexCount; k++) {
        Vector3f sum;
        for (uint32_t t = 0; t < triangleCount; t++) {
            const Triangle3do& tri = triangles[t];
            if (SamePosition(positions[tri.v[0]], positions[k]) || SamePosition(positions[tri.v[1]], positions[k]) ||
                SamePosition(positions[tri.v[2]], positions[k])) {
                sum.x += work[t].x;
                sum.y += work[t].y;
                sum.z += work[t].z;
            }
        }
        vertexNormals[k] = NegatedUnit(sum);
    }
    return true;
}

// Gives the result of ComputeVertexNormalsQuadratic but finds coinciding vertices through a sorted
// grid. A single position unfit for the grid sends the whole mesh to the slow method. False means
// memory ran out.
bool Mesh3D::ComputeVertexNormals() {
    for (uint32_t k = 0; k < vertexCount; k++)
        if (!Griddable(positions[k])) return ComputeVertexNormalsQuadratic();  // NaN or far away
    std::vector<Vector3f> work;
    if (!TriangleNormals(*this, work)) return false;
    try {
        // Triangles touching each vertex, as offsets into one array.
        std::vector<uint32_t> first(size_t(vertexCount) + 1, 0), touching(size_t(triangleCount) * 3);
        // Counts go one slot up so that the running sum turns them into start offsets. Triangles
        // (0,1,2) and (0,2,3) give the counts 2,1,2,1 and then first = 0,2,3,5,6: vertex 2 owns
        // entries 3 and 4 of touching.
        for (const Triangle3do& tri : triangles)
            for (uint32_t v : tri.v) first[v + 1]++;
        for (uint32_t k = 0; k < vertexCount; k++) first[k + 1] += first[k];
        // A second copy of the offsets serves as write positions, since first must still mark
        // where each vertex's entries begin and end.
        std::vector<uint32_t> fill(first.begin(), first.end() - 1);
        for (uint32_t t = 0; t < triangleCount; t++)
            for (uint32_t v : triangles[t].v) touching[fill[v]++] = t;

        std::vector<std::pair<CellKey, uint32_t>> cells(vertexCount);
        for (uint32_t k = 0; k < vertexCount; k++) cells[k] = {CellOf(positions[k]), k};
        // Sorts by cell, then by vertex number, so that each cell's vertices form one unbroken run
        // for the binary search below.
        std::sort(cells.begin(), cells.end());

        // seen[t] stores the last vertex that took triangle t, which avoids clearing the array for
        // each vertex. UINT32_MAX can't be a vertex number here, so it means not taken yet.
        std::vector<uint32_t> seen(triangleCount, UINT32_MAX), sumOrder;
        for (uint32_t k = 0; k < vertexCount; k++) {
            sumOrder.clear();
            const CellKey c = CellOf(positions[k]);
            // Nine searches, each covering three cells along z, visit the 27 cells around the
            // vertex, its own included.
            for (int64_t dx = -1; dx <= 1; dx++)
                for (int64_t dy = -1; dy <= 1; dy++) {
                    // The three cells along z are neighbours in the sorted order.
                    const CellKey lo{std::get<0>(c) + dx, std::get<1>(c) + dy, std::get<2>(c) - 1};
                    const CellKey hi{std::get<0>(c) + dx, std::get<1>(c) + dy, std::get<2>(c) + 1};
                    // Vertex number 0 sorts before any other entry of the same cell, so the search
                    // can't start past a vertex of cell lo.
                    auto it = std::lower_bound(cells.begin(), cells.end(), std::make_pair(lo, uint32_t(0)));
                    for (; it != cells.end() && it->first <= hi; ++it) {
                        const uint32_t j = it->second;
                        // Neighbouring cells also hold points farther away than the tolerance, so
                        // the exact test still decides.
                        if (!SamePosition(positions[j], positions[k])) continue;
                        for (uint32_t i = first[j]; i < first[j + 1]; i++) {
                            const uint32_t t = touching[i];
                            // The same triangle turns up again when several of its corners, or
                            // several matching vertices, lead to it; adding it twice would tilt
                            // the normal.
                            if (seen[t] == k) continue;
                            seen[t] = k;
                            sumOrder.push_back(t);
                        }
                    }
                }
            // Summing in triangle order gives bit-for-bit the normals of the
            // plain definition.
            std::sort(sumOrder.begin(), sumOrder.end());
            Vector3f sum;
            for (uint32_t t : sumOrder) {
                sum.x += work[t].x;
                sum.y += work[t].y;
                sum.z += work[t].z;
            }
            vertexNormals[k] = NegatedUnit(sum);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Sends triangles without touching the material or shade model. kind 0 sends no normals, 1 the
// face normal once per triangle, 2 a normal per vertex. withTexCoords matters only for kind 0; the
// others send texture coordinates regardless.
void Mesh3D::DrawMeshGeometry(bool withTexCoords, int kind) const {
    if (!visible) return;
    glBegin(GL_TRIANGLES);
    for (uint32_t t = 0; t < triangleCount; t++) {
        const Triangle3do& tri = triangles[t];
        if (kind == 1) glNormal3fv(&faceNormals[t].x);
        for (uint32_t v : tri.v) {
            if (kind == 2) glNormal3fv(&vertexNormals[v].x);
            if (kind != 0 || withTexCoords) glTexCoord2fv(&texCoords[v].u);
            glVertex3fv(&positions[v].x);
        }
    }
    glEnd();
}

// Draws from vertex arrays except for flat shading. Needs the normals that belong to the shading
// value to be computed beforehand, as Load does.
void Mesh3D::DrawMesh() const {
    if (!visible || !material) return;
    ApplyMaterial(*material);
    const bool sendTex = (material->flags & (MatTextured | MatEnvMap)) != 0;
    bool arrays = true, normals = false;
    // Environment-mapped meshes use the arrays without normals, whatever their shading value;
    // their normals have already gone into texCoords through ComputeEnvMapCoords.
    if (material->flags & MatEnvMap) {
    } else if (shading == 2) {
        // An array normal belongs to a vertex, while flat shading needs one per triangle even
        // where triangles share vertices, so this case is sent call by call.
        glShadeModel(GL_FLAT);
        DrawMeshGeometry(true, 1);
        arrays = false;
    } else if (shading == 4) {
        glShadeModel(GL_SMOOTH);
        normals = true;
    }
    if (arrays && triangleCount > 0) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        if (normals && !(material->flags & MatEnvMap)) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, 0, vertexNormals.data());
        }
        if (sendTex) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
        }
        // The triangle array is read as one run of indices, 6 for two triangles, so Triangle3do
        // has to remain exactly three packed 32-bit values.
        glDrawElements(GL_TRIANGLES, GLsizei(3 * triangleCount), GL_UNSIGNED_INT, triangles.data());
        glDisableClientState(GL_VERTEX_ARRAY);
        // Disabling an array that was not enabled does no harm, so the cases need not be told
        // apart here.
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    EndMaterial(*material);
}

// Same mesh without client arrays, used for display lists. Unlike DrawMesh, it follows the shading
// value for environment-mapped meshes too and sends their normals.
void Mesh3D::DrawMeshImmediate() const {
    if (!visible || !material) return;
    ApplyMaterial(*material);
    int kind = 0;
    if (shading == 2) {
        kind = 1;
        glShadeModel(GL_FLAT);
    } else if (shading == 4) {
        kind = 2;
        glShadeModel(GL_SMOOTH);
    }
    DrawMeshGeometry((material->flags & (MatTextured | MatEnvMap)) != 0, kind);
    EndMaterial(*material);
}

void Mesh3D::ComputeEnvMapCoords(const double m[16]) {
    if (!material || !(material->flags & MatEnvMap)) return;
    for (uint32_t k = 0; k < vertexCount; k++) {
        const Vector3f& n = vertexNormals[k];
        texCoords[k].u = float((n.x * m[0] + n.y * m[4] + n.z * m[8] + 1) * 0.5);
        texCoords[k].v = float(0.5 - (n.x * m[1] + n.y * m[5] + n.z * m[9]) * 0.5);
    }
}

// A mesh without vertices returns 0 and leaves an inverted box, minimum 1000000 and maximum
// -1000000, which has no effect when merged with a real one.
uint32_t Mesh3D::GetMeshBounds(Vector3f& mn, Vector3f& mx) const {
    mn = Vector3f{1000000, 1000000, 1000000};
    mx = Vector3f{-1000000, -1000000, -1000000};
    for (uint32_t k = 0; k < vertexCount; k++) {
        const Vector3f& p = positions[k];
        mn.x = std::min(mn.x, p.x), mn.y = std::min(mn.y, p.y), mn.z = std::min(mn.z, p.z);
        mx.x = std::max(mx.x, p.x), mx.y = std::max(mx.y, p.y), mx.z = std::max(mx.z, p.z);
    }
    return vertexCount;
}

// Subtracts the offset before scaling: position 5, offset 3 and scale 2 give 4. Normals are left
// as they were.
void Mesh3D::OffsetAndScale(const Vector3f& o, const Vector3f& s) {
    for (uint32_t k = 0; k < vertexCount; k++) {
        Vector3f& p = positions[k];
        p.x = (p.x - o.x) * s.x;
        p.y = (p.y - o.y) * s.y;
        p.z = (p.z - o.z) * s.z;
    }
}

// --- Objet3D ----------------------------------------------------------------

Objet3D::~Objet3D() {
    Clear();
}

// Needs the OpenGL context while a display list exists. Morph partners are only forgotten, not
// freed, because the object doesn't own them. The object can be filled again afterwards.
void Objet3D::Clear() {
    if (displayList != -1) glDeleteLists(GLuint(displayList), 1);
    displayList = -1;
    for (Material* m : materials) ReleaseMaterial(m);
    materials.clear();
    while (meshes) {
        Mesh3D* next = meshes->next;
        delete meshes;
        meshes = next;
    }
    meshCount = 0;
    vertexCount = triangleCount = 0;
    name.clear();
    morphSource = morphTarget = nullptr;
}

// Inserts at the head, so the list runs in reverse order of adding. The object owns the mesh and
// deletes it in Clear.
Mesh3D* Objet3D::AddMesh() {
    Mesh3D* m = new Mesh3D;
    m->next = meshes;
    meshes = m;
    meshCount++;
    return m;
}

// Each entry stands for one reference, so a name added twice is listed twice and released twice by
// Clear.
Material* Objet3D::AddMaterial(const char* materialName) {
    Material* m = GetMaterial(materialName);
    if (m) materials.insert(materials.begin(), m);
    return m;
}

bool Objet3D::Load(const char* fileName) {
    const std::string path = Joined(ObjectDirectory, fileName);
    char resolved[4096];
    ResolveResourcePath(path.c_str(), resolved);
    std::vector<uint8_t> bytes;
    if (!ReadWhole(resolved, bytes)) {
        std::fprintf(stderr, "Couldn't load Objet3D %s\n", resolved);
        return false;
    }
    // The whole file is checked before anything is built from it, so data
    // that cannot be drawn never reaches a mesh.
    File3do file;
    std::string error;
    if (!Parse3do(bytes.data(), bytes.size(), file, error)) {
        std::fprintf(stderr, "Bad Objet3D %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    // The parsed records own their data, so the raw bytes can go; assigning a new vector gives the
    // memory back, which clear() need not do.
    bytes = std::vector<uint8_t>();

    name.assign(fileName, strnlen(fileName, 1023));
    for (MeshRecord3do& rec : file.meshes) {
        Mesh3D* mesh = AddMesh();
        mesh->name = rec.name;
        mesh->materialName = rec.materialName;
        const uint32_t v = uint32_t(rec.positions.size()), t = uint32_t(rec.triangles.size());
        if (!mesh->Allocate(v, t)) return false;
        vertexCount += v;
        triangleCount += t;
        // Normals are computed further down from these snapped positions, not from the raw file
        // values.
        for (uint32_t k = 0; k < v; k++) mesh->positions[k] = SnapVertex(rec.positions[k]);
        // The moved arrays replace those from Allocate. Their sizes must equal v and t, since
        // drawing uses one vertex number for positions and texture coordinates alike.
        mesh->texCoords = std::move(rec.texCoords);
        mesh->triangles = std::move(rec.triangles);
    }

    for (const MaterialRecord3do& rec : file.materials) {
        // Must be asked before AddMaterial, which creates a missing name and would make every
        // material look old.
        const bool isNew = FindMaterial(rec.name.c_str()) == nullptr;
        Material* mat = AddMaterial(rec.name.c_str());
        if (!mat) return false;
        if (!isNew) continue;  // the first definition of a name is the one shared
        std::memcpy(mat->ambient, rec.ambient, sizeof mat->ambient);
        std::memcpy(mat->diffuse, rec.diffuse, sizeof mat->diffuse);
        std::memcpy(mat->specular, rec.specular, sizeof mat->specular);
        mat->alpha = rec.alpha;
        // The flags are gathered locally and stored only after both textures have loaded. Alpha
        // 0.5, lighting 0, twoSided 1 and shadingMode 1 give 0x20 + 0x10 + 0x08 = 0x38; note that
        // lighting 0 is what sets MatLit.
        unsigned flags = 0;
        if (rec.alpha != 1.0f) flags |= MatBlended;
        if (rec.lighting == 0) flags |= MatLit;
        if (rec.twoSided == 1) flags |= MatTwoSided;
        if (rec.shadingMode != 1) flags |= MatSmooth;
        struct Slot {
            const std::string& file;
            Texture* (*load)(Material&, const char*);
            unsigned flag;
        } slots[2] = {{rec.baseTexture, LoadBaseTexture, MatTextured}, {rec.envTexture, LoadEnvTexture, MatEnvMap}};
        for (const Slot& s : slots) {
            if (s.file.empty()) continue;
            Texture* tex = s.load(*mat, Joined(TextureDirectory, s.file.c_str()).c_str());
            if (!tex) return false;
            // An unlit material shows the plain texture colour; the default GL_MODULATE would
            // multiply it by the current colour.
            if (!(flags & MatLit)) {
                tex->envMode = GL_REPLACE;
                if (tex->glName != -1) {
                    glBindTexture(GL_TEXTURE_2D, GLuint(tex->glName));
                    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
                }
            }
            flags |= s.flag;
            // An image with an alpha channel makes the material blended even when the record's
            // alpha is 1.
            if (tex->format == GL_RGBA) flags |= MatBlended;
        }
        mat->flags = flags;
        if (flags & MatBlended) mat->blendMode = 5;
    }

    // Linking comes last because the choice of shading depends on the finished material flags.
    for (Mesh3D* mesh = meshes; mesh; mesh = mesh->next) {
        mesh->material = FindMaterial(mesh->materialName.c_str());
        if (!mesh->material) {
            std::fprintf(stderr, "Bad Objet3D %s: mesh %s uses the unknown material %s\n", path.c_str(),
                         mesh->name.c_str(), mesh->materialName.c_str());
            // Clear deletes the mesh and its strings, so the message has to be printed first.
            Clear();
            return false;
        }
        // Environment mapping wins over the other flags because its coordinates come from vertex
        // normals. Flags 0x06 therefore give shading 4, 0x02 gives 0, 0x52 gives 4 and 0x12 gives
        // 2.
        const unsigned f = mesh->material->flags;
        if (f & MatEnvMap) {
            mesh->shading = 4;
            if (!mesh->ComputeVertexNormals()) return false;
        } else if (!(f & MatLit)) {
            mesh->shading = 0;
        } else if (f & MatSmooth) {
            mesh->shading = 4;
            if (!mesh->ComputeVertexNormals()) return false;
        } else {
            mesh->shading = 2;
            mesh->ComputeFaceNormals();
        }
    }
    return true;
}

// Opaque meshes go first so that blended ones mix with what is already behind them. Within each
// pass the list order holds; nothing is sorted by distance.
void Objet3D::DrawObject() const {
    for (const Mesh3D* m = meshes; m; m = m->next)
        if (m->material && !(m->material->flags & MatBlended)) m->DrawMesh();
    for (const Mesh3D* m = meshes; m; m = m->next)
        if (m->material && (m->material->flags & MatBlended)) m->DrawMesh();
}

void Objet3D::DrawObjectImmediate() const {
    for (const Mesh3D* m = meshes; m; m = m->next)
        if (m->material && !(m->material->flags & MatBlended)) m->DrawMeshImmediate();
    for (const Mesh3D* m = meshes; m; m = m->next)
        if (m->material && (m->material->flags & MatBlended)) m->DrawMeshImmediate();
}

// Reuses the list name on later calls and replaces its contents. The list records the current
// vertex data, so changes by ApplyMorph, OffsetAndScale or ComputeEnvMapCoords show only after
// another call. GL_COMPILE records without drawing.
void Objet3D::BuildDisplayList() {
    if (displayList == -1) displayList = int(glGenLists(1));
    glNewList(GLuint(displayList), GL_COMPILE);
    DrawObjectImmediate();
    glEndList();
}

void Objet3D::DrawObjectGeometry(bool withTexCoords, int kind) const {
    for (const Mesh3D* m = meshes; m; m = m->next) m->DrawMeshGeometry(withTexCoords, kind);
}

void Objet3D::ComputeEnvMapCoords(const double matrix[16]) {
    for (Mesh3D* m = meshes; m; m = m->next) m->ComputeEnvMapCoords(matrix);
}

// Materials are shared, so one used by several objects is uploaded again for each object that
// lists it.
void Objet3D::ReloadTextures() {
    for (Material* m : materials) UploadTextures(*m);
}

// Starts afresh from the first mesh, so earlier bounds don't linger. Without meshes, mn and mx
// keep the caller's values.
void Objet3D::ComputeBounds(Vector3f& mn, Vector3f& mx) {
    if (!meshes) return;
    bool firstMesh = true;
    for (const Mesh3D* m = meshes; m; m = m->next) {
        Vector3f a, b;
        m->GetMeshBounds(a, b);
        if (firstMesh) {
            boundsMin = a, boundsMax = b;
            firstMesh = false;
            continue;
        }
        boundsMin.x = std::min(boundsMin.x, a.x), boundsMin.y = std::min(boundsMin.y, a.y);
        boundsMin.z = std::min(boundsMin.z, a.z);
        boundsMax.x = std::max(boundsMax.x, b.x), boundsMax.y = std::max(boundsMax.y, b.y);
        boundsMax.z = std::max(boundsMax.z, b.z);
    }
    mn = boundsMin;
    mx = boundsMax;
}

// The stored bounds still describe the old positions until ComputeBounds runs again.
void Objet3D::OffsetAndScale(const Vector3f& offset, const Vector3f& scale) {
    for (Mesh3D* m = meshes; m; m = m->next) m->OffsetAndScale(offset, scale);
}

// Index 0 is the mesh added last: after loading three meshes, it is the third one in the file.
Mesh3D* Objet3D::MeshAt(int index) const {
    if (index < 0 || index >= meshCount) return nullptr;
    Mesh3D* m = meshes;
    while (index-- > 0 && m) m = m->next;
    return m;
}

// When names repeat, the mesh added last is found.
Mesh3D* Objet3D::FindMesh(const char* meshName) const {
    for (Mesh3D* m = meshes; m; m = m->next)
        if (m->name == meshName) return m;
    return nullptr;
}

void Objet3D::CopyFrom(const Objet3D& other) {
    morphSource = &other;
    // Taking the references by name lets the copied material pointers below remain valid after the
    // other object is cleared.
    for (Material* m : other.materials) AddMaterial(m->name.c_str());
    std::vector<const Mesh3D*> order;
    for (const Mesh3D* m = other.meshes; m; m = m->next) order.push_back(m);
    // AddMesh reverses the order, so the source is walked from its tail. A source list C, B, A is
    // added as A, B, C and ends as C, B, A again, which the mesh-by-mesh pairing in SetMorphPair
    // relies on.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Mesh3D& src = **it;
        Mesh3D* dst = AddMesh();
        dst->name = src.name;
        if (!dst->Allocate(src.vertexCount, src.triangleCount)) break;
        dst->materialName = src.materialName;
        dst->material = src.material;
        dst->shading = src.shading;
        dst->positions = src.positions;
        dst->vertexNormals = src.vertexNormals;
        dst->texCoords = src.texCoords;
        dst->triangles = src.triangles;
        dst->faceNormals = src.faceNormals;
    }
    Vector3f mn, mx;
    // Called to fill the stored bounds; the two local results are not used.
    ComputeBounds(mn, mx);
}

// --- Morphing ---------------------------------------------------------------

namespace {

// Compares counts only. That vertex k means the same point in both meshes is up to the models.
bool SameShape(const Mesh3D& a, const Mesh3D& b) {
    return a.vertexCount == b.vertexCount && a.triangleCount == b.triangleCount;
}

}  // namespace

// Pairs meshes by place in the list, not by name, and puts the instance into the start shape.
// Triangles, materials and shading stay its own. Both objects are kept as pointers.
bool Objet3D::SetMorphPair(const Objet3D& start, const Objet3D& end) {
    if (start.meshCount != end.meshCount || meshCount != start.meshCount) return false;
    // Every mesh is checked before anything changes, so a mismatch leaves
    // the instance exactly as it was.
    for (const Mesh3D *i = meshes, *s = start.meshes, *e = end.meshes; i && s && e; i = i->next, s = s->next, e = e->next)
        if (!SameShape(*i, *s) || !SameShape(*s, *e)) return false;
    morphSource = &start;
    morphTarget = &end;
    for (Mesh3D *i = meshes, *s = start.meshes, *e = end.meshes; i; i = i->next, s = s->next, e = e->next) {
        i->positions = s->positions;
        i->vertexNormals = s->vertexNormals;
        i->texCoords = s->texCoords;
        i->faceNormals = s->faceNormals;
        i->morphing = false;
        // Stops at the first vertex that moves. A mesh whose positions all match stays marked as
        // still and ApplyMorph skips it, even if its normals differ.
        for (uint32_t k = 0; k < i->vertexCount && !i->morphing; k++) {
            const Vector3f &p = s->positions[k], &q = e->positions[k];
            i->morphing = std::fabs(p.x - q.x) > kSamePosition || std::fabs(p.y - q.y) > kSamePosition ||
                          std::fabs(p.z - q.z) > kSamePosition;
        }
    }
    return true;
}

namespace {

// Straight-line blend: from 2 to 6 at t = 0.25 gives 3. t is not clamped, and blended normals are
// not brought back to length 1: halfway between (1,0,0) and (0,1,0) the length is about 0.71.
void Blend(std::vector<Vector3f>& out, const std::vector<Vector3f>& s, const std::vector<Vector3f>& e, float t,
           uint32_t n) {
    for (uint32_t k = 0; k < n; k++) {
        out[k].x = s[k].x + t * (e[k].x - s[k].x);
        out[k].y = s[k].y + t * (e[k].y - s[k].y);
        out[k].z = s[k].z + t * (e[k].z - s[k].z);
    }
}

}  // namespace

// Each call works from the start and end shapes, not from the last result, so t may jump or run
// backwards without errors adding up. Does nothing until SetMorphPair has supplied both.
void Objet3D::ApplyMorph(float t) {
    if (!morphSource || !morphTarget) return;
    const Mesh3D* s = morphSource->meshes;
    const Mesh3D* e = morphTarget->meshes;
    for (Mesh3D* i = meshes; i && s && e; i = i->next, s = s->next, e = e->next) {
        // The pair was checked when linked; a start or end object changed
        // since then must not make us read past its arrays.
        if (!i->morphing || !SameShape(*i, *s) || !SameShape(*s, *e)) continue;
        Blend(i->positions, s->positions, e->positions, t, i->vertexCount);
        // Only the normals that the shading draws with are blended; shading 0 uses none.
        // Environment coordinates follow the new normals only after ComputeEnvMapCoords is called
        // again.
        if (i->shading == 4)
            Blend(i->vertexNormals, s->vertexNormals, e->vertexNormals, t, i->vertexCount);
        else if (i->shading == 2)
            Blend(i->faceNormals, s->faceNormals, e->faceNormals, t, i->triangleCount);
    }
}
