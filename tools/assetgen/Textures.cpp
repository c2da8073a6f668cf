// The game's textures. Each material has a diffuse picture, a specular picture (grey: the
// strength of the highlight) and a tangent-space normal map made from a height field. Pictures
// of the level tile in both directions (periodic noise), except the wallpaper, whose picture
// spans a wall's full height and tiles only across.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Assets.h"
#include "Dds.h"

namespace assetgen {

namespace {

void save(const std::string& root, const std::string& name, const Picture& p, DdsFormat format, bool normalMap = false) {
    writeFileAtomically(root + "/textures/" + name, encodeDds(p, format, normalMap));
    if (listing()) std::printf("  textures/%-26s %4d x %-4d %s%s\n", name.c_str(), p.width, p.height,
                format == DdsFormat::DXT1 ? "DXT1" : "DXT5", normalMap ? " normal map" : "");
}

// The three maps of one material, from a function giving (diffuse, specular, height) per texel.
struct Texel {
    Colour diffuse;
    float specular;
    float height;
};
template <class F>
void material(const std::string& root, const std::string& folder, int w, int h, float bump, F texel,
              DdsFormat diffuseFormat = DdsFormat::DXT1) {
    Picture diffuse(w, h), specular(w, h), height(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Texel t = texel((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h));
            diffuse.at(x, y) = t.diffuse;
            specular.at(x, y) = grey(t.specular);
            height.at(x, y) = grey(t.height);
        }
    save(root, folder + "/Diffuse.dds", diffuse, diffuseFormat);
    save(root, folder + "/Specular.dds", specular, DdsFormat::DXT1);
    save(root, folder + "/Normal.dds", normalMapFromHeight(height, bump), DdsFormat::DXT1, true);
}

// Distance (in texture units) from u to the nearest multiple of `step`.
float gridDistance(float u, float step) {
    float f = u / step - std::floor(u / step);
    return std::min(f, 1.f - f) * step;
}
// A groove profile: 1 at the line, falling to 0 at `width`.
float groove(float distance, float width) { return 1.f - smoothstep(0.f, width, distance); }

// ---- Error: magenta and black checker ----------------------------------------------------------
void errorTexture(const std::string& root) {
    Picture p(64, 64);
    p.fill([](float u, float v) {
        bool odd = (int(u * 8.f) + int(v * 8.f)) % 2 != 0;
        return odd ? Colour{0, 0, 0, 1} : Colour{1, 0, 1, 1};
    });
    save(root, "error.dds", p, DdsFormat::DXT1);
}

// ---- Concrete floor: 1 unit per repeat, slab joints on the repeat's edges ----------------------
Texel concrete(float u, float v) {
    float large = tileFbm(u, v, 4, 4, 4, 11u);
    float grain = tileNoise(u, v, 128, 128, 12u);
    float speck = tileNoise(u, v, 256, 256, 13u);
    Cells c = tileCells(u, v, 5, 14u);
    float crackWidth = 0.012f + 0.02f * tileNoise(u, v, 16, 16, 15u);
    float crack = groove(c.f2 - c.f1, crackWidth) * smoothstep(0.45f, 0.6f, tileFbm(u, v, 3, 3, 3, 16u));
    float joint = groove(std::min(gridDistance(u, 1.f), gridDistance(v, 1.f)), 0.006f);
    float stain = smoothstep(0.55f, 0.7f, tileFbm(u, v, 3, 3, 5, 17u));
    float pits = speck > 0.93f ? 1.f : 0.f;

    float g = 0.36f + 0.14f * (large - 0.5f) + 0.06f * (grain - 0.5f) + 0.04f * (speck - 0.5f);
    Colour base{g * 1.02f, g, g * 0.96f, 1.f};
    base = mix(base, Colour{0.16f, 0.13f, 0.10f, 1.f}, 0.55f * stain);
    base = mix(base, Colour{0.08f, 0.08f, 0.08f, 1.f}, std::max(crack, joint) * 0.8f);
    base = scale(base, 1.f - 0.3f * pits);
    float specular = 0.1f + 0.25f * stain + 0.05f * grain;
    float height = 0.6f + 0.08f * large + 0.05f * grain - 0.5f * std::max(crack, joint) - 0.15f * pits;
    return {base, specular * (1.f - crack), height};
}

// ---- Stained wallpaper: 1 unit across, the full 3 unit wall height top to bottom -----------------
Texel wallpaper(float u, float v) {
    // v = 0 is the top of the wall here (the top row of the picture).
    float stripe = 0.5f + 0.5f * std::cos(u * 2.f * kPi * 8.f);
    float pin = groove(gridDistance(u + 1.f / 16.f, 1.f / 8.f), 0.004f);
    // A small damask-like motif in every second stripe: four across, eight down the wall.
    float mu = u * 4.f - std::floor(u * 4.f) - 0.5f, mv = v * 8.f - std::floor(v * 8.f) - 0.5f;
    float motifShape = std::fabs(mu) * 3.f + std::fabs(mv) * 1.6f + 0.25f * std::cos(mv * 14.f);
    float motif = groove(std::fabs(motifShape - 0.55f), 0.08f);
    float paper = tileFbm(u, v, 8, 8, 4, 21u);
    // Water stains running down from the top, with darker rims.
    float drip = tileFbm(u, v * 0.25f, 12, 2, 4, 22u);
    float reach = 0.15f + 0.55f * tileNoise(u, 0.f, 6, 1, 23u);
    float wet = smoothstep(0.1f, 0.0f, v - reach * drip) * smoothstep(0.35f, 0.55f, drip + 0.2f);
    float rim = wet * (1.f - wet) * 4.f;
    float mould = smoothstep(0.62f, 0.78f, tileFbm(u, v, 6, 6, 5, 24u));
    // Peeled patches showing grey plaster.
    float peel = smoothstep(0.70f, 0.72f, tileFbm(u, v, 5, 5, 5, 25u));
    float skirting = v > 0.955f ? 1.f : 0.f;
    float dirt = smoothstep(0.7f, 0.95f, v);

    Colour light{0.46f, 0.47f, 0.34f, 1.f}, dark{0.33f, 0.36f, 0.25f, 1.f};
    Colour c = mix(dark, light, stripe * 0.6f + 0.4f * paper);
    c = mix(c, Colour{0.55f, 0.50f, 0.36f, 1.f}, motif * 0.5f);
    c = mix(c, Colour{0.22f, 0.22f, 0.16f, 1.f}, pin * 0.6f);
    c = mix(c, Colour{0.36f, 0.28f, 0.16f, 1.f}, wet * 0.5f);
    c = mix(c, Colour{0.24f, 0.18f, 0.10f, 1.f}, rim * 0.5f);
    c = mix(c, Colour{0.12f, 0.14f, 0.09f, 1.f}, mould * 0.7f);
    c = mix(c, Colour{0.52f, 0.51f, 0.48f, 1.f}, peel);
    c = scale(c, 1.f - 0.35f * dirt);
    float wood = 0.5f + 0.5f * tileFbm(u * 8.f, v, 8, 64, 3, 26u);
    if (skirting > 0.f) c = Colour{0.16f + 0.06f * wood, 0.10f + 0.04f * wood, 0.06f, 1.f};

    float specular = 0.06f + 0.2f * wet + 0.25f * skirting;
    float height = 0.5f + 0.06f * stripe + 0.12f * motif - 0.1f * pin - 0.25f * peel + 0.4f * skirting;
    return {c, specular, height};
}

// ---- Ceiling tiles: 2 x 2 tiles per unit, in a metal grid -------------------------------------
Texel ceiling(float u, float v) {
    float bar = groove(std::min(gridDistance(u, 0.5f), gridDistance(v, 0.5f)), 0.012f);
    Cells holes = tileCells(u, v, 48, 31u);
    float hole = groove(holes.f1, 0.12f) * (hash2(holes.id, 1, 32u) > 0.35f ? 1.f : 0.f);
    float fibre = tileFbm(u, v, 32, 32, 3, 33u);
    float stainNoise = tileFbm(u, v, 3, 3, 5, 34u);
    float stain = smoothstep(0.6f, 0.66f, stainNoise);
    float ring = groove(std::fabs(stainNoise - 0.66f), 0.012f);
    float age = tileFbm(u, v, 2, 2, 3, 35u);

    Colour c{0.80f, 0.78f, 0.72f, 1.f};
    c = scale(c, 0.92f + 0.1f * fibre - 0.1f * age);
    c = mix(c, Colour{0.62f, 0.52f, 0.33f, 1.f}, stain * 0.55f);
    c = mix(c, Colour{0.45f, 0.36f, 0.22f, 1.f}, ring * 0.6f);
    c = mix(c, Colour{0.35f, 0.35f, 0.33f, 1.f}, hole * 0.6f);
    c = mix(c, Colour{0.55f, 0.55f, 0.55f, 1.f}, bar);
    float specular = 0.04f + 0.3f * bar;
    float height = 0.6f + 0.05f * fibre - 0.25f * hole - 0.4f * bar;
    return {c, specular, height};
}

// ---- Wooden crate: one crate face per picture --------------------------------------------------
Texel crate(float u, float v) {
    const float border = 0.12f;
    float edge = std::min(std::min(u, 1.f - u), std::min(v, 1.f - v));
    bool frame = edge < border;
    // The brace runs corner to corner inside the frame.
    float brace = std::fabs(u - v) / 1.41421f;
    bool onBrace = !frame && brace < 0.07f;
    // Inside: five horizontal planks; the frame: planks along the nearer edge.
    bool frameAlongU = frame && (std::min(v, 1.f - v) < std::min(u, 1.f - u));
    float gap = 0.f, along, across, plankId;
    if (onBrace) {
        along = (u + v) * 0.7071f;
        across = (u - v) * 0.7071f;
        plankId = 7.f;
        gap = groove(0.07f - brace, 0.008f);
    } else if (frame) {
        along = frameAlongU ? u : v;
        across = frameAlongU ? v : u;
        plankId = frameAlongU ? (v < 0.5f ? 1.f : 2.f) : (u < 0.5f ? 3.f : 4.f);
        gap = groove(border - edge, 0.008f) + groove(edge, 0.004f);
    } else {
        along = u;
        across = v;
        float plank = (v - border) / ((1.f - 2 * border) / 5.f);
        plankId = 10.f + std::floor(plank);
        gap = groove(gridDistance(plank, 1.f), 0.04f);
    }
    float grain = tileFbm(along * 0.5f + plankId * 0.37f, across * 6.f, 1, 8, 4, 41u + uint32_t(plankId));
    float rings = 0.5f + 0.5f * std::sin((across * 40.f + grain * 6.f + plankId) * kPi);
    float tone = 0.85f + 0.3f * hash2(int(plankId), 3, 42u);
    Colour c = mix(Colour{0.36f, 0.24f, 0.13f, 1.f}, Colour{0.52f, 0.37f, 0.21f, 1.f}, 0.5f * rings + 0.5f * grain);
    c = scale(c, tone * (0.85f + 0.15f * tileFbm(u, v, 4, 4, 3, 43u)));
    // Nails at the frame corners.
    float nail = 0.f;
    for (float nu : {0.06f, 0.94f})
        for (float nv : {0.06f, 0.94f}) nail = std::max(nail, groove(std::hypot(u - nu, v - nv), 0.015f));
    c = mix(c, Colour{0.05f, 0.04f, 0.03f, 1.f}, std::min(1.f, gap) * 0.85f);
    c = mix(c, Colour{0.25f, 0.25f, 0.27f, 1.f}, nail);
    float specular = 0.08f + 0.05f * rings + 0.5f * nail;
    float height = (frame || onBrace ? 0.75f : 0.55f) + 0.05f * rings - 0.4f * std::min(1.f, gap) + 0.1f * nail;
    return {c, specular, height};
}

// ---- Painted metal, scratched and rusting ------------------------------------------------------
Texel metal(float u, float v) {
    float brushed = tileFbm(u, v, 2, 64, 3, 51u);
    float rustNoise = tileFbm(u, v, 4, 4, 5, 52u);
    float rust = smoothstep(0.6f, 0.72f, rustNoise);
    // Scratches: thin bright lines in a few directions.
    float scratch = 0.f;
    for (int k = 0; k < 3; ++k) {
        float a = 0.4f + 1.1f * float(k);
        float d = u * std::cos(a) + v * std::sin(a);
        float lines = std::fabs(std::sin(d * kPi * float(9 + 4 * k)));
        float mask = smoothstep(0.7f, 0.8f, tileNoise(u, v, 6, 6, 53u + uint32_t(k)));
        scratch = std::max(scratch, groove(lines, 0.03f) * mask);
    }
    Colour paint{0.20f, 0.23f, 0.21f, 1.f};
    Colour c = scale(paint, 0.85f + 0.3f * brushed);
    c = mix(c, Colour{0.62f, 0.62f, 0.60f, 1.f}, scratch * 0.7f);
    c = mix(c, Colour{0.38f, 0.18f, 0.07f, 1.f}, rust * (0.6f + 0.4f * rustNoise));
    float specular = 0.35f + 0.5f * scratch - 0.3f * rust + 0.1f * brushed;
    float height = 0.5f + 0.15f * rust * rustNoise - 0.2f * scratch + 0.03f * brushed;
    return {c, specular, height};
}

// ---- Fluorescent paint for the marks -----------------------------------------------------------
Texel fluorPaint(float u, float v) {
    float brush = tileFbm(u, v, 2, 16, 4, 61u);
    Colour c{0.58f + 0.1f * brush, 0.82f + 0.1f * brush, 0.36f, 1.f};
    return {c, 0.15f + 0.1f * brush, 0.5f + 0.1f * brush};
}

// ---- Exit sign: "EXIT" in white on green -------------------------------------------------------
bool exitGlyph(char ch, int col, int row) {  // 5 x 7 letters, row 0 at the top
    static const char* kE[7] = {"#####", "#....", "#....", "####.", "#....", "#....", "#####"};
    static const char* kX[7] = {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"};
    static const char* kI[7] = {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."};
    static const char* kT[7] = {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."};
    const char** g = ch == 'E' ? kE : ch == 'X' ? kX : ch == 'I' ? kI : kT;
    return g[row][col] == '#';
}
Texel exitSign(float u, float v) {
    // Letters 5 x 7 cells with one cell between them: 4 letters need 23 cells across.
    const float cell = 0.032f;
    const float left = 0.5f - 11.5f * cell, top = 0.5f - 3.5f * cell * 2.f;
    int cx = int(std::floor((u - left) / cell)), cy = int(std::floor((v - top) / (cell * 2.f)));
    bool lit = false;
    if (cx >= 0 && cx < 23 && cy >= 0 && cy < 7 && cx % 6 != 5) lit = exitGlyph("EXIT"[cx / 6], cx % 6, cy);
    float border = std::min(std::min(u, 1.f - u), std::min(v, 1.f - v) * 0.5f);
    bool rim = border > 0.02f && border < 0.035f;
    float grime = tileFbm(u, v, 4, 2, 4, 71u);
    Colour green{0.04f, 0.48f + 0.08f * grime, 0.14f, 1.f};
    Colour c = (lit || rim) ? Colour{0.92f, 0.95f, 0.90f, 1.f} : green;
    c = scale(c, 0.85f + 0.15f * grime);
    return {c, 0.4f, lit ? 0.6f : 0.5f};
}

// ---- Mannequin: pale plastic, mould seams along the sides and rings near the joints -------------
Texel mannequinSkin(float u, float v) {
    float seam = std::max(groove(std::min(std::fabs(u - 0.25f), std::fabs(u - 0.75f)), 0.006f),
                          groove(std::min(std::fabs(v - 0.12f), std::fabs(v - 0.88f)), 0.006f));
    float mottle = tileFbm(u, v, 3, 3, 4, 81u);
    float scuff = smoothstep(0.64f, 0.75f, tileFbm(u, v, 8, 8, 5, 82u));
    float fine = tileNoise(u, v, 128, 128, 83u);
    Colour c{0.86f, 0.80f, 0.73f, 1.f};
    c = mix(c, Colour{0.80f, 0.72f, 0.58f, 1.f}, mottle * 0.5f);  // yellowed plastic
    c = mix(c, Colour{0.55f, 0.52f, 0.50f, 1.f}, scuff * 0.5f);
    c = scale(c, 0.97f + 0.05f * fine);
    c = mix(c, Colour{0.45f, 0.40f, 0.36f, 1.f}, seam * 0.8f);
    float specular = 0.55f - 0.3f * scuff - 0.45f * seam;
    float height = 0.6f - 0.5f * seam + 0.02f * fine - 0.04f * scuff;
    return {c, specular, height};
}

// ---- A dark stain decal with soft, ragged edges (alpha) ----------------------------------------
void stainDecal(const std::string& root) {
    Picture diffuse(256, 256), specular(256, 256), height(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            float u = (float(x) + 0.5f) / 256.f, v = (float(y) + 0.5f) / 256.f;
            float r = std::hypot(u - 0.5f, v - 0.5f) * 2.f;
            float ragged = tileFbm(u, v, 6, 6, 5, 91u);
            float body = smoothstep(0.85f, 0.55f, r + 0.5f * (ragged - 0.5f));
            float splat = smoothstep(0.8f, 0.9f, tileFbm(u, v, 16, 16, 3, 92u)) * smoothstep(1.f, 0.6f, r);
            float a = std::max(body, splat);
            diffuse.at(x, y) = {0.16f + 0.06f * ragged, 0.07f, 0.05f, a * 0.85f};
            specular.at(x, y) = grey(0.5f * a);
            height.at(x, y) = grey(0.5f + 0.05f * a);
        }
    save(root, "Decal/Diffuse.dds", diffuse, DdsFormat::DXT5);
    save(root, "Decal/Specular.dds", specular, DdsFormat::DXT1);
    save(root, "Decal/Normal.dds", normalMapFromHeight(height, 2.f), DdsFormat::DXT1, true);
}

}  // namespace

void makeTextures(const std::string& root) {
    errorTexture(root);
    material(root, "Floor", 512, 512, 6.f, concrete);
    material(root, "Wall", 512, 512, 4.f, wallpaper);
    material(root, "Ceiling", 512, 512, 5.f, ceiling);
    material(root, "Crate", 512, 512, 6.f, crate);
    material(root, "Metal", 256, 256, 4.f, metal);
    material(root, "Fluor", 128, 128, 2.f, fluorPaint);
    material(root, "Exit", 256, 128, 2.f, exitSign);
    material(root, "Mannequin", 512, 512, 5.f, mannequinSkin);
    stainDecal(root);
}

}  // namespace assetgen
