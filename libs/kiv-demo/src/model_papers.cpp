#include "kiv/demo/papers.hpp"

#include "model_papers_en.inc"
#include "model_papers_fr.inc"

namespace kiv::demo {

// Constant-initialised, so that it can be read from anywhere, at any time.
constinit const std::array<ModelPaper, kModelPaperCount> MODEL_PAPERS = {{
    {"computing", {"en", model::COMPUTING_EN}},
    {"computing", {"fr", model::COMPUTING_FR}},
    {"foreign-language", {"en", model::FOREIGN_LANGUAGE_EN}},
    {"foreign-language", {"fr", model::FOREIGN_LANGUAGE_FR}},
    {"history", {"en", model::HISTORY_EN}},
    {"history", {"fr", model::HISTORY_FR}},
    {"language", {"en", model::LANGUAGE_EN}},
    {"language", {"fr", model::LANGUAGE_FR}},
    {"maths", {"en", model::MATHS_EN}},
    {"maths", {"fr", model::MATHS_FR}},
    {"physics", {"en", model::PHYSICS_EN}},
    {"physics", {"fr", model::PHYSICS_FR}},
}};

}  // namespace kiv::demo
