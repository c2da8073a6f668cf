// Bounded fuzzing of the OBJ reader: mutated OBJ texts, each in a heap block of exactly its own
// length so that AddressSanitizer catches any read past the end. Accepted meshes must keep the
// mesh invariants (equal array lengths, indices in range, whole triangles, finite tangents).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "core/Mesh.h"

namespace {

const char* const kSeeds[] = {
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
    "f 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n",
    "# cube\no a\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 1 0\nvn 0 0 -1\n"
    "s off\nf 1/1/1 2/2/2 3/3/1 1/3/2\r\nf 3/1/2 2/2/2 1/1/1",
    "v 1e30 -1e30 nan\nvt inf 0x1p3\nvn 0 0 0\nf 1/1/1 1/1/1 1/1/1\n",
};

const char* const kTokens[] = {"v ", "vt ", "vn ", "f ", "/", "//", " ", "\n", "\r\n", "\t", "0", "1", "2", "-1", "+3",
                               "99999999999", "2147483648", "4294967297", "1e40", "nan", "inf", "0x10", "-", ".", "\0",
                               "f 1/1/1 2/2/1 3/3/1\n", "v 1 2 3\n", "vt 0.5 0.5\n", "vn 0 1 0\n", "vvvvvvvvvvvvvvv "};

std::string mutate(std::string s, std::mt19937& rng) {
    const int steps = 1 + int(rng() % 4);
    for (int i = 0; i < steps; ++i) {
        const size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 5) {
            case 0:
                if (!s.empty()) s[at % s.size()] = char(rng());
                break;
            case 1: {
                const char* t = kTokens[rng() % std::size(kTokens)];
                s.insert(at, t[0] ? std::string(t) : std::string(1, '\0'));
                break;
            }
            case 2: s.erase(at, rng() % 8); break;
            case 3: s.resize(at); break;
            case 4: {  // repeat a piece somewhere else
                const size_t from = s.empty() ? 0 : rng() % s.size();
                s.insert(at, s.substr(from, rng() % 24));
                break;
            }
        }
    }
    return s;
}

// What an accepted mesh must satisfy; empty when it does.
std::string invariantBroken(const orv::Mesh& mesh) {
    const size_t n = mesh._vertices.size();
    if (mesh._normals.size() != n || mesh._uvs.size() != n || mesh._tangents.size() != n) return "array lengths differ";
    if (mesh._indices.size() % 3 != 0) return "index count not a multiple of 3";
    for (uint32_t i : mesh._indices)
        if (i >= n) return "index out of range";
    for (const glm::vec3& t : mesh._tangents)
        if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.z)) return "tangent not finite";
    return "";
}

}  // namespace

TEST(MeshFuzz, MutatedObjTextNeverReadsOutsideAndKeepsInvariants) {
    std::mt19937 rng(20261224);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int runs = 0, accepted = 0;
    std::string problem;
    testing::internal::CaptureStdout();  // the reader's lines, kept out of the test log
    for (; runs < 200000 && std::chrono::steady_clock::now() < deadline; ++runs) {
        std::string text = kSeeds[size_t(runs) % std::size(kSeeds)];
        text = mutate(text, rng);
        if (rng() % 4 == 0) text = mutate(text, rng);
        std::unique_ptr<char[]> exact(new char[text.size() ? text.size() : 1]);
        std::memcpy(exact.get(), text.data(), text.size());

        orv::Mesh mesh;
        const bool ok = mesh.readFrom(exact.get(), text.size());
        if (!ok) continue;
        ++accepted;
        problem = invariantBroken(mesh);
        if (!problem.empty()) {
            problem += " for the text:\n" + text;
            break;
        }
    }
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(problem, "");
    EXPECT_GT(accepted, 0);
    std::printf("%d mutated OBJ texts, %d accepted\n", runs, accepted);
}
