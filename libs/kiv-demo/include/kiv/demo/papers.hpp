#pragma once
// The papers the studio carries: the sample class's teacher paper, the tour
// paper and the model papers, each in English and French, with the one picture
// they share.
#include <array>
#include <span>
#include <string_view>

namespace kiv::demo {

// A paper text that ships with the program.
struct BuiltinPaper {
    std::string_view lang;  // "en" or "fr"
    std::string_view text;  // a complete .zuv.md paper
};

struct ModelPaper {
    std::string_view subject;  // computing, foreign-language, history, language, maths, physics
    BuiltinPaper paper;
};

// The only media file of the built-in papers, stored under kDemoTrianglePath.
extern const std::string_view DEMO_TRIANGLE_SVG;
inline constexpr std::string_view kDemoTrianglePath = "media/triangle.svg";

// Twelve questions in three themes, with a planted wrong key on the second
// question: the paper of the sample class.
extern const BuiltinPaper DEMO_PAPER_EN;
extern const BuiltinPaper DEMO_PAPER_FR;

// Six questions in two themes: the paper the tour opens.
extern const BuiltinPaper TOUR_PAPER_EN;
extern const BuiltinPaper TOUR_PAPER_FR;

// Six subjects in English and French, in subject order, English first.
inline constexpr std::size_t kModelPaperCount = 12;
extern const std::array<ModelPaper, kModelPaperCount> MODEL_PAPERS;

}  // namespace kiv::demo
