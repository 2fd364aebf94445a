// SPDX-License-Identifier: GPL-3.0-or-later
// The title page's photograph: a macro shot of a wet green leaf on black, rendered per pixel.
// Everything is laid out in the picture's own 276 x 176 units and evaluated at each output
// pixel's centre, so every scale draws the same picture. The noise is a hash of the position,
// so the same pixels come out on every run.
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr int kBaseWidth = 276;
constexpr int kBaseHeight = 176;

struct Rgb {
  float r = 0, g = 0, b = 0;
};

Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }

float smoothstep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// --- deterministic noise -------------------------------------------------------------------

std::uint32_t hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

float hash01(int x, int y, std::uint32_t seed) {
  const std::uint32_t h = hash(static_cast<std::uint32_t>(x) * 0x9e3779b1U ^
                               hash(static_cast<std::uint32_t>(y) ^ seed));
  return static_cast<float>(h >> 8) / static_cast<float>(1 << 24);
}

// Smoothly interpolated lattice noise in [0, 1), one lattice cell per unit.
float valueNoise(float x, float y, std::uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = smoothstep(0, 1, x - fx), ty = smoothstep(0, 1, y - fy);
  const float top = hash01(ix, iy, seed) * (1 - tx) + hash01(ix + 1, iy, seed) * tx;
  const float bottom = hash01(ix, iy + 1, seed) * (1 - tx) + hash01(ix + 1, iy + 1, seed) * tx;
  return top * (1 - ty) + bottom * ty;
}

float fractalNoise(float x, float y, std::uint32_t seed, int octaves) {
  float sum = 0, amplitude = 0.5f, total = 0;
  for (int octave = 0; octave < octaves; ++octave) {
    sum += amplitude * valueNoise(x, y, seed + static_cast<std::uint32_t>(octave) * 101U);
    total += amplitude;
    x *= 2.03f;
    y *= 2.03f;
    amplitude *= 0.5f;
  }
  return sum / total;
}

// Drop placement needs a stream of numbers rather than a field.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  float next() {  // [0, 1)
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1 << 24);
  }
  float between(float low, float high) { return low + (high - low) * next(); }

 private:
  std::uint64_t state_;
};

// --- pixel planes ------------------------------------------------------------------------------

// A picture being worked on, at output resolution, with its mapping to picture units.
struct Canvas {
  int width;
  int height;
  float scale;
  std::vector<Rgb> pixels;

  Canvas(int w, int h, float s) : width(w), height(h), scale(s), pixels(std::size_t(w) * h) {}
  Rgb& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
  const Rgb& at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  float unitsX(int x) const { return (static_cast<float>(x) + 0.5f) / scale; }
  float unitsY(int y) const { return (static_cast<float>(y) + 0.5f) / scale; }

  // Bilinear look-up at a position in picture units, clamped at the borders.
  Rgb sample(float ux, float uy) const {
    const float px = std::clamp(ux * scale - 0.5f, 0.0f, static_cast<float>(width - 1));
    const float py = std::clamp(uy * scale - 0.5f, 0.0f, static_cast<float>(height - 1));
    const int x0 = static_cast<int>(px), y0 = static_cast<int>(py);
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float tx = px - static_cast<float>(x0), ty = py - static_cast<float>(y0);
    return mix(mix(at(x0, y0), at(x1, y0), tx), mix(at(x0, y1), at(x1, y1), tx), ty);
  }
};

std::vector<float> gaussianKernel(float sigma) {
  const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<float> kernel(std::size_t(2 * radius + 1));
  float total = 0;
  for (int i = -radius; i <= radius; ++i) {
    const float weight = std::exp(-0.5f * static_cast<float>(i * i) / (sigma * sigma));
    kernel[std::size_t(i + radius)] = weight;
    total += weight;
  }
  for (float& weight : kernel) weight /= total;
  return kernel;
}

// Separable Gaussian blur of one plane, edges clamped.
void blurPlane(std::vector<float>& plane, int width, int height, float sigma) {
  const std::vector<float> kernel = gaussianKernel(sigma);
  const int radius = static_cast<int>(kernel.size() / 2);
  std::vector<float> pass(plane.size());
  const auto convolve = [&](const std::vector<float>& from, std::vector<float>& to, bool across) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int sx = across ? std::clamp(x + k, 0, width - 1) : x;
          const int sy = across ? y : std::clamp(y + k, 0, height - 1);
          sum += kernel[std::size_t(k + radius)] * from[std::size_t(sy) * width + sx];
        }
        to[std::size_t(y) * width + x] = sum;
      }
  };
  convolve(plane, pass, true);
  convolve(pass, plane, false);
}

void blurCanvas(Canvas& canvas, float sigma) {
  std::vector<float> red(canvas.pixels.size()), green(red.size()), blue(red.size());
  for (std::size_t i = 0; i < red.size(); ++i) {
    red[i] = canvas.pixels[i].r;
    green[i] = canvas.pixels[i].g;
    blue[i] = canvas.pixels[i].b;
  }
  for (std::vector<float>* plane : {&red, &green, &blue})
    blurPlane(*plane, canvas.width, canvas.height, sigma);
  for (std::size_t i = 0; i < red.size(); ++i) canvas.pixels[i] = {red[i], green[i], blue[i]};
}

// --- the leaf in focus ---------------------------------------------------------------------

// The leaf's axis runs from its base, off the picture at the lower left, to its tip near the
// top edge; the midrib bows slightly toward the upper left.
constexpr float kLeafBaseX = -30, kLeafBaseY = 215;
constexpr float kLeafTipX = 224, kLeafTipY = 14;
constexpr float kLeafMaxHalfWidth = 82;
constexpr float kMidribBow = 12;
constexpr float kVeinSpacing = 17;

struct LeafPoint {
  float along;      // distance from the base along the axis
  float across;     // signed distance from the midrib, positive toward the lower right
  float halfWidth;  // the leaf's half width at this point
};

LeafPoint leafPoint(float x, float y) {
  static const float kLeafLength = std::hypot(kLeafTipX - kLeafBaseX, kLeafTipY - kLeafBaseY);
  static const float kLeafDirX = (kLeafTipX - kLeafBaseX) / kLeafLength,
                     kLeafDirY = (kLeafTipY - kLeafBaseY) / kLeafLength;
  const float dx = x - kLeafBaseX, dy = y - kLeafBaseY;
  const float along = dx * kLeafDirX + dy * kLeafDirY;
  const float t = std::clamp(along / kLeafLength, 0.0f, 1.0f);
  const float across = dx * -kLeafDirY + dy * kLeafDirX + kMidribBow * 4 * t * (1 - t);
  const float taper = std::pow(1 - std::pow(t, 2.6f), 0.85f);
  const float wave = 1 + 0.04f * (valueNoise(along / 11, across > 0 ? 0.0f : 7.0f, 17) - 0.5f);
  const float beyondTip = std::max(0.0f, along - kLeafLength);  // keeps the midrib from running on
  return {along, across, kLeafMaxHalfWidth * taper * wave - beyondTip};
}

// Distance to the nearest side vein; the veins leave the midrib toward the tip and arc forward
// near the margin, alternating between the two halves.
float sideVeinDistance(const LeafPoint& p) {
  const float side = std::abs(p.across);
  const float wobble = 0.4f * (valueNoise(p.along / 31, p.across / 19, 5) - 0.5f);
  const float phase =
      (p.along - 1.15f * side - 0.5f * side * side / std::max(p.halfWidth, 1.0f)) / kVeinSpacing +
      (p.across < 0 ? 0.5f : 0.0f) + wobble;
  const float f = phase - std::floor(phase);
  return std::min(f, 1 - f) * kVeinSpacing * 0.75f;  // 0.75: the veins cross the axis obliquely
}

struct LeafSurface {
  float height;  // relief, in picture units
  float vein;    // 0..1, how much vein tissue colours the point
  float inside;  // distance inside the margin, negative outside the leaf
};

LeafSurface leafSurface(float x, float y) {
  const LeafPoint p = leafPoint(x, y);
  const float hw = std::max(p.halfWidth, 0.5f);
  const float u = std::clamp(p.across / hw, -1.0f, 1.0f);
  const float midribWidth = 0.9f + 1.5f * std::clamp(1 - p.along / 300, 0.0f, 1.0f);
  const float midrib = std::exp(-std::pow(p.across / midribWidth, 2.0f));
  const float veinReach =
      smoothstep(0.95f, 0.55f, std::abs(u)) * smoothstep(0.0f, 4.0f, std::abs(p.across));
  const float veinDistance = sideVeinDistance(p);
  const float sideVein = std::exp(-std::pow(veinDistance / 0.8f, 2.0f)) * veinReach;
  // Between the veins the blade puffs up a little, which is what makes it read as a leaf.
  const float quilting = smoothstep(0.0f, kVeinSpacing * 0.375f, veinDistance) * veinReach;
  const float network = 1 - std::abs(2 * fractalNoise(x / 3.2f, y / 3.2f, 23, 3) - 1);

  LeafSurface surface;
  surface.height = 7 * (1 - u * u) - 1.4f * midrib - 0.45f * sideVein + 0.5f * quilting +
                   0.13f * network + 0.05f * valueNoise(x * 1.3f, y * 1.3f, 29);
  surface.vein = std::max(midrib, 0.75f * sideVein) + 0.12f * (1 - network);
  surface.inside = p.halfWidth - std::abs(p.across);
  return surface;
}

Rgb leafAlbedo(float x, float y, const LeafSurface& surface) {
  const Rgb deep{0.10f, 0.36f, 0.03f};
  const Rgb bright{0.38f, 0.74f, 0.09f};
  const Rgb veinGreen{0.66f, 0.88f, 0.34f};
  const float patch = fractalNoise(x / 38, y / 38, 41, 3);
  Rgb colour = mix(deep, bright, std::clamp(0.25f + patch, 0.0f, 1.0f));
  colour = mix(colour, veinGreen, std::clamp(surface.vein, 0.0f, 1.0f) * 0.6f);
  // The margin is thinner and darker.
  return colour * (0.72f + 0.28f * smoothstep(0.0f, 4.0f, surface.inside));
}

struct Light {
  float x, y, z;
};

Light normalised(float x, float y, float z) {
  const float n = std::sqrt(x * x + y * y + z * z);
  return {x / n, y / n, z / n};
}

// Paints the leaf over what the canvas holds, which stays visible outside the margin.
void paintLeaf(Canvas& canvas) {
  const int w = canvas.width, h = canvas.height;
  std::vector<LeafSurface> surfaces(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      surfaces[std::size_t(y) * w + x] = leafSurface(canvas.unitsX(x), canvas.unitsY(y));

  const Light light = normalised(-0.55f, -0.65f, 0.75f);  // from the upper left, in front
  const Light halfway = normalised(light.x, light.y, light.z + 1);
  const Rgb sheen{0.92f, 0.97f, 0.86f};
  const auto heightAt = [&](int x, int y) {
    return surfaces[std::size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)].height;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const LeafSurface& s = surfaces[std::size_t(y) * w + x];
      const float coverage = std::clamp(s.inside * canvas.scale + 0.5f, 0.0f, 1.0f);
      if (coverage <= 0) continue;
      const float gx = (heightAt(x + 1, y) - heightAt(x - 1, y)) * canvas.scale / 2;
      const float gy = (heightAt(x, y + 1) - heightAt(x, y - 1)) * canvas.scale / 2;
      const Light n = normalised(-gx, -gy, 1);
      const float diffuse = std::max(0.0f, n.x * light.x + n.y * light.y + n.z * light.z);
      const float facing = std::max(0.0f, n.x * halfway.x + n.y * halfway.y + n.z * halfway.z);
      const float ux = canvas.unitsX(x), uy = canvas.unitsY(y);
      const float wetness =
          0.4f + fractalNoise(ux / 30, uy / 30, 47, 2);  // a film of water, thicker in places
      const float specular =
          wetness * (0.45f * std::pow(facing, 60.0f) + 0.09f * std::pow(facing, 6.0f));
      const Rgb lit = leafAlbedo(ux, uy, s) * (0.28f + 0.95f * diffuse) + sheen * specular;
      Rgb& pixel = canvas.at(x, y);
      pixel = mix(pixel, lit, coverage);
    }
}

// --- the pale leaf out of focus --------------------------------------------------------------

constexpr float kPaleLeafX = 262, kPaleLeafY = 6;
constexpr float kPaleLeafAngle = -22 * std::numbers::pi_v<float> / 180;
constexpr float kPaleLeafHalfLength = 92, kPaleLeafHalfWidth = 38;
constexpr float kPaleLeafBlur = 7;  // Gaussian sigma, in picture units

// Drawn sharp as a premultiplied layer, then blurred: a leaf far behind the focal plane.
void paintBlurredPaleLeaf(Canvas& canvas) {
  const int w = canvas.width, h = canvas.height;
  const float c = std::cos(kPaleLeafAngle), s = std::sin(kPaleLeafAngle);
  const Rgb edge{0.66f, 0.75f, 0.55f};
  const Rgb middle{0.93f, 0.95f, 0.85f};
  Canvas layer(w, h, canvas.scale);
  std::vector<float> alpha(layer.pixels.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float dx = canvas.unitsX(x) - kPaleLeafX, dy = canvas.unitsY(y) - kPaleLeafY;
      const float along = (dx * c + dy * s) / kPaleLeafHalfLength;
      const float across = (-dx * s + dy * c) / kPaleLeafHalfWidth;
      // Pointed at both ends and broadest behind the middle, like the leaf in focus.
      const float halfWidth =
          std::pow(std::max(0.0f, 1 - along * along), 0.8f) * (1 - 0.2f * along);
      const float a = std::clamp((halfWidth - std::abs(across)) * kPaleLeafHalfWidth * canvas.scale,
                                 0.0f, 1.0f);
      const float offAxis = std::min(1.0f, std::abs(across - 0.15f) / std::max(halfWidth, 0.01f));
      const Rgb colour = mix(middle, edge, offAxis * offAxis) *
                         (1 - 0.15f * std::exp(-std::pow(across * 12, 2.0f)));  // its midrib
      layer.at(x, y) = colour * a;
      alpha[std::size_t(y) * w + x] = a;
    }
  blurCanvas(layer, kPaleLeafBlur * canvas.scale);
  blurPlane(alpha, w, h, kPaleLeafBlur * canvas.scale);
  for (std::size_t i = 0; i < alpha.size(); ++i)
    canvas.pixels[i] = canvas.pixels[i] * (1 - alpha[i]) + layer.pixels[i];
}

// --- water drops ---------------------------------------------------------------------------

struct Drop {
  float x, y;     // centre, picture units
  float radius;   // along the short axis
  float stretch;  // long axis / short axis
  float angle;    // of the long axis
};

bool fitsOnLeaf(const Drop& drop) {
  const LeafPoint p = leafPoint(drop.x, drop.y);
  return std::abs(p.across) + drop.radius * drop.stretch + 1.5f < p.halfWidth;
}

bool overlaps(const Drop& drop, const std::vector<Drop>& drops) {
  return std::any_of(drops.begin(), drops.end(), [&](const Drop& other) {
    const float gap = drop.radius * drop.stretch + other.radius * other.stretch + 1.5f;
    return std::hypot(drop.x - other.x, drop.y - other.y) < gap;
  });
}

// Large drops first so that the small ones fill the gaps between them, as on a real leaf.
std::vector<Drop> scatterDrops() {
  Sequence random(0x1eafd20bULL);
  std::vector<Drop> drops;
  constexpr int kWantedDrops = 70;
  for (int attempt = 0; attempt < 6000 && static_cast<int>(drops.size()) < kWantedDrops;
       ++attempt) {
    const float progress = static_cast<float>(drops.size()) / kWantedDrops;
    Drop drop;
    drop.radius = 1.4f + 12.0f * std::pow(1 - progress, 2.2f) * random.between(0.7f, 1.0f);
    drop.stretch = random.between(1.0f, 1.3f);
    drop.angle = random.between(0, std::numbers::pi_v<float>);
    drop.x = random.between(0, kBaseWidth);
    drop.y = random.between(0, kBaseHeight);
    if (fitsOnLeaf(drop) && !overlaps(drop, drops)) drops.push_back(drop);
  }
  return drops;
}

// The drop's position in its own frame: the unit circle is its outline.
struct DropPoint {
  float x, y;
  float rho;
};

DropPoint inDropFrame(const Drop& drop, float ux, float uy) {
  const float c = std::cos(drop.angle), s = std::sin(drop.angle);
  const float dx = ux - drop.x, dy = uy - drop.y;
  const float x = (dx * c + dy * s) / (drop.radius * drop.stretch);
  const float y = (-dx * s + dy * c) / drop.radius;
  // Back to picture axes, so that lighting directions mean the same for every drop.
  const float px = x * c - y * s, py = x * s + y * c;
  return {px, py, std::hypot(px, py)};
}

// Calls visit(x, y, q) for every canvas pixel within `reach` units of the drop's centre, with
// q the pixel in the drop's own frame.
template <typename Visit>
void forPixelsAround(const Canvas& canvas, const Drop& drop, float reach, Visit visit) {
  const int x0 = std::max(0, static_cast<int>((drop.x - reach) * canvas.scale));
  const int x1 = std::min(canvas.width - 1, static_cast<int>((drop.x + reach) * canvas.scale));
  const int y0 = std::max(0, static_cast<int>((drop.y - reach) * canvas.scale));
  const int y1 = std::min(canvas.height - 1, static_cast<int>((drop.y + reach) * canvas.scale));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      visit(x, y, inDropFrame(drop, canvas.unitsX(x), canvas.unitsY(y)));
}

// A soft shadow on the side away from the light, under every drop.
void shadeUnderDrops(Canvas& canvas, const std::vector<Drop>& drops) {
  for (const Drop& drop : drops)
    forPixelsAround(canvas, drop, drop.radius * drop.stretch * 1.8f,
                    [&](int x, int y, const DropPoint& q) {
                      const float offset = std::hypot(q.x - 0.32f, q.y - 0.38f);
                      const float shadow = 1 - smoothstep(0.7f, 1.25f, offset);
                      canvas.at(x, y) = canvas.at(x, y) * (1 - 0.55f * shadow);
                    });
}

// What the drop shows at a point of its own frame: the leaf beneath, magnified by the lens and
// pushed toward the light, darkening toward the rim, with light focused on the far side and a
// small reflection of the light source.
Rgb lookThroughDrop(const Canvas& leaf, const Drop& drop, const DropPoint& q) {
  const float magnification = 0.42f + 0.3f * q.rho * q.rho;
  const float span = drop.radius * drop.stretch;
  const Rgb beneath = leaf.sample(drop.x + (q.x * magnification - 0.18f) * span,
                                  drop.y + (q.y * magnification - 0.22f) * span);
  const float rim = std::pow(smoothstep(0.45f, 1.0f, q.rho), 1.5f);
  Rgb colour = beneath * (1.15f - 0.85f * rim);
  const float focus =
      std::exp(-(std::pow(q.x - 0.34f, 2.0f) + std::pow(q.y - 0.40f, 2.0f)) / 0.09f);
  colour = colour + Rgb{0.42f, 0.62f, 0.26f} * (0.55f * focus);
  const float edgeGlint =
      smoothstep(0.82f, 0.95f, q.rho) * (1 - smoothstep(0.95f, 1.0f, q.rho)) *
      std::max(0.0f, (q.x + q.y) / (q.rho * std::numbers::sqrt2_v<float> + 1e-6f));
  colour = colour + Rgb{0.55f, 0.7f, 0.45f} * (0.35f * edgeGlint);
  // The highlight: an ellipse leaning along the diagonal, up and left of the centre.
  const float hx = q.x + 0.36f, hy = q.y + 0.40f;
  const float hu = (hx + hy) * (1 / std::numbers::sqrt2_v<float>),
              hv = (hx - hy) * (1 / std::numbers::sqrt2_v<float>);
  const float highlight = 1 - smoothstep(0.45f, 1.0f, std::hypot(hu / 0.15f, hv / 0.24f));
  return mix(colour, Rgb{0.97f, 0.99f, 0.95f}, 0.92f * highlight);
}

void paintDrops(Canvas& canvas, const Canvas& leaf, const std::vector<Drop>& drops) {
  for (const Drop& drop : drops)
    forPixelsAround(
        canvas, drop, drop.radius * drop.stretch + 1, [&](int x, int y, const DropPoint& q) {
          const float coverage =
              std::clamp((1 - q.rho) * drop.radius * canvas.scale + 0.5f, 0.0f, 1.0f);
          if (coverage > 0)
            canvas.at(x, y) = mix(canvas.at(x, y), lookThroughDrop(leaf, drop, q), coverage);
        });
}

// --- finishing -----------------------------------------------------------------------------

constexpr float kNearEndBlur = 1.3f;  // Gaussian sigma, in picture units

// The focal plane crosses the middle of the leaf; its near end, at the lower left, goes soft.
void softenNearEnd(Canvas& canvas) {
  Canvas blurred = canvas;
  blurCanvas(blurred, kNearEndBlur * canvas.scale);
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const float nearness =
          (1 - canvas.unitsX(x) / kBaseWidth + canvas.unitsY(y) / kBaseHeight) / 2;
      canvas.at(x, y) = mix(canvas.at(x, y), blurred.at(x, y), smoothstep(0.55f, 0.9f, nearness));
    }
}

// Film-like grain, stronger in the light parts, and a slight lens vignette.
QImage develop(const Canvas& canvas) {
  QImage image(canvas.width, canvas.height, QImage::Format_RGB32);
  const auto toByte = [](float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  for (int y = 0; y < canvas.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < canvas.width; ++x) {
      const float vx = canvas.unitsX(x) / kBaseWidth - 0.5f,
                  vy = canvas.unitsY(y) / kBaseHeight - 0.5f;
      const float vignette = 1 - 0.35f * (vx * vx + vy * vy);
      Rgb c = canvas.at(x, y) * vignette;
      const float luminance = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
      const float grain = (hash01(x, y, 61) + hash01(x, y, 67) - 1) * (0.006f + 0.035f * luminance);
      const Rgb tint{hash01(x, y, 71) - 0.5f, hash01(x, y, 73) - 0.5f, hash01(x, y, 79) - 0.5f};
      c = c + Rgb{grain, grain, grain} + tint * (0.012f * luminance);
      line[x] = qRgb(toByte(c.r), toByte(c.g), toByte(c.b));
    }
  }
  return image;
}

}  // namespace

QImage pictures::paintPhotograph(int scale) {
  scale = std::max(scale, 1);
  Canvas canvas(kBaseWidth * scale, kBaseHeight * scale, static_cast<float>(scale));
  std::fill(canvas.pixels.begin(), canvas.pixels.end(), Rgb{0.010f, 0.012f, 0.010f});
  paintBlurredPaleLeaf(canvas);
  paintLeaf(canvas);
  const Canvas dry = canvas;  // the drops look through at the leaf without their shadows
  const std::vector<Drop> drops = scatterDrops();
  shadeUnderDrops(canvas, drops);
  paintDrops(canvas, dry, drops);
  softenNearEnd(canvas);
  return develop(canvas);
}
