#pragma once
// Fixed ASCII labels mixed into hashes, key derivations and sealing. Both
// programs use these exact bytes; changing one breaks every stored file (and,
// for the question order, every stored session and copy of a package).
// Each names the product, its purpose and version 1, and no two are equal.
#include <string_view>

namespace kiv::crypto::labels {

// Seed of a candidate's question and option order.
inline constexpr std::string_view kQuestionOrder = "Kivalde question order v1";

// Hashed before the two public keys of a teacher identity.
inline constexpr std::string_view kTeacherFingerprint = "Kivalde teacher fingerprint v1";
// Hashed before the bytes of a sealed copy.
inline constexpr std::string_view kCopyReceipt = "Kivalde copy receipt v1";
// HPKE info of a package's answer key sealed to the teacher.
inline constexpr std::string_view kAnswerKeyInfo = "Kivalde answer key v1";
// HPKE info of a candidate's copy sealed to the teacher.
inline constexpr std::string_view kResultInfo = "Kivalde candidate result v1";

// Words appended to the header digest as the associated data of a package's
// sealed fields, one per field, so that no field opens in another's place.
inline constexpr std::string_view kContentKeyWord = "content key";
inline constexpr std::string_view kContentWord = "content";
inline constexpr std::string_view kEndKeyWord = "end key";
inline constexpr std::string_view kAnswersWord = "answers";

}  // namespace kiv::crypto::labels
