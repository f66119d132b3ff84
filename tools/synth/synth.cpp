// Makes the game's sound clips from nothing but arithmetic, so every sound in assets/Sound can be
// rebuilt and changed here:   synth <output folder>   (writes <name>.wav for every clip below)
//
// Each clip is mono, 16-bit, 22050 Hz, peak-normalised to -3 dBFS, and the same on every run
// (a fixed-seed random source).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

/// Two-pole resonant band-pass (constant peak gain), retunable per sample.
struct BandPass {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double x, double freq, double q) {
        double w = 2 * kPi * freq / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        double a0 = 1 + alpha;
        double y = (alpha * x - alpha * x2 + 2 * c * y1 - (1 - alpha) * y2) / a0;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

/// One-pole low-pass.
struct LowPass {
    double y = 0;
    double Run(double x, double freq) {
        double a = 1 - std::exp(-2 * kPi * freq / kRate);
        y += a * (x - y);
        return y;
    }
};

void Normalise(Samples& s, double peakDb = -3) {
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::abs(v));
    if (peak <= 0) return;
    double gain = std::pow(10.0, peakDb / 20) / peak;
    for (double& v : s) v *= gain;
}

/// Short fades at both ends so a one-shot starts and stops without a click.
void Fade(Samples& s, double seconds) {
    size_t n = std::min(s.size() / 2, static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        double g = static_cast<double>(i) / static_cast<double>(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

/// A bubble: a sine whose pitch rises as it decays, like air escaping through liquid.
void AddBubble(Samples& s, double at, double f0, double rise, double decay, double amp) {
    size_t start = static_cast<size_t>(at * kRate);
    double phase = 0;
    for (size_t i = start; i < s.size(); ++i) {
        double t = static_cast<double>(i - start) / kRate;
        double env = std::exp(-t / decay);
        if (env < 1e-3) break;
        phase += 2 * kPi * f0 * (1 + rise * t) / kRate;
        s[i] += amp * env * std::min(1.0, t * 800) * std::sin(phase);
    }
}

/// Pouring: a band of rushing noise whose colour drifts, with bubbles; made to loop seamlessly.
Samples WaterPour() {
    const double seconds = 2.0, overlap = 0.15;
    const size_t n = static_cast<size_t>(seconds * kRate), f = static_cast<size_t>(overlap * kRate);
    Samples raw(n + f, 0.0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> uni(-1, 1), pos(0, 1);
    BandPass low, high;
    for (size_t i = 0; i < raw.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double drift = 0.5 + 0.5 * std::sin(2 * kPi * 0.9 * t) * std::sin(2 * kPi * 0.37 * t + 1);
        double noise = uni(rng);
        raw[i] = 0.6 * low.Run(noise, 500 + 250 * drift, 1.2) + 0.35 * high.Run(noise, 1800 + 700 * drift, 2.5);
    }
    for (double at = 0.01; at < seconds + overlap - 0.1; at += 0.02 + 0.05 * pos(rng))
        AddBubble(raw, at, 350 + 900 * pos(rng), 1.5 + 3 * pos(rng), 0.008 + 0.02 * pos(rng), 0.25 + 0.3 * pos(rng));
    // Cross-fade the tail into the head: the clip's last sample runs on into its first.
    Samples out(raw.begin(), raw.begin() + static_cast<long>(n));
    for (size_t i = 0; i < f; ++i) {
        double w = static_cast<double>(i) / static_cast<double>(f);
        out[i] = raw[i] * w + raw[n + i] * (1 - w);
    }
    Normalise(out, -4);
    return out;
}

/// A gulp: the throat's low closing thump, the liquid's "glug" and a little wet noise.
Samples Gulp() {
    const double seconds = 0.55;
    Samples s(static_cast<size_t>(seconds * kRate), 0.0);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> uni(-1, 1);
    LowPass wet;
    double p1 = 0, p2 = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Thump: 210 Hz falling to 80 Hz over the first 0.14 s.
        double f1 = 80 + 130 * std::exp(-t / 0.05);
        p1 += 2 * kPi * f1 / kRate;
        double thump = std::exp(-t / 0.07) * std::min(1.0, t * 300) * std::sin(p1);
        // Glug: a rounder tone rising 140 -> 420 Hz, from 0.2 s.
        double g = 0;
        if (t > 0.2) {
            double u = t - 0.2;
            p2 += 2 * kPi * (140 + 280 * (1 - std::exp(-u / 0.06))) / kRate;
            g = std::exp(-u / 0.09) * std::min(1.0, u * 200) * (std::sin(p2) + 0.3 * std::sin(2 * p2));
        }
        double noise = wet.Run(uni(rng), 900) * std::exp(-std::abs(t - 0.22) / 0.08);
        s[i] = 0.9 * thump + 0.7 * g + 0.8 * noise;
    }
    Fade(s, 0.004);
    Normalise(s);
    return s;
}

/// A click: a bright, fast-decaying tick with a tiny noise transient.
Samples Click() {
    const double seconds = 0.06;
    Samples s(static_cast<size_t>(seconds * kRate), 0.0);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> uni(-1, 1);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double tone = std::exp(-t / 0.008) * (std::sin(2 * kPi * 2100 * t) + 0.4 * std::sin(2 * kPi * 3400 * t));
        double tick = t < 0.002 ? uni(rng) * (1 - t / 0.002) : 0;
        s[i] = tone + 0.6 * tick;
    }
    Fade(s, 0.001);
    Normalise(s);
    return s;
}

void Put16(std::FILE* f, uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v & 0xff), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
void Put32(std::FILE* f, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        unsigned char b = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
        std::fwrite(&b, 1, 1, f);
    }
}

bool WriteWav(const std::string& path, const Samples& s) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "synth: cannot write %s\n", path.c_str());
        return false;
    }
    const uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    Put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    Put32(f, 16);
    Put16(f, 1);                 // PCM
    Put16(f, 1);                 // mono
    Put32(f, kRate);
    Put32(f, kRate * 2);         // bytes per second
    Put16(f, 2);                 // block align
    Put16(f, 16);                // bits per sample
    std::fwrite("data", 1, 4, f);
    Put32(f, bytes);
    for (double v : s) {
        long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767);
        Put16(f, static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    bool ok = std::fclose(f) == 0;
    if (ok) std::printf("%s: %.3f s\n", path.c_str(), static_cast<double>(s.size()) / kRate);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: synth <output folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<std::pair<std::string, std::function<Samples()>>> clips = {
        {"water_pour", WaterPour},
        {"human_swallow_gulp_drink", Gulp},
        {"btn_click", Click},
    };
    bool ok = true;
    for (const auto& [name, make] : clips) ok = WriteWav(dir + "/" + name + ".wav", make()) && ok;
    return ok ? 0 : 1;
}
