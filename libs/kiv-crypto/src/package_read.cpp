// The readers of .kivpack files, in three layers that do not know each other:
// framing and signature (read_package: bytes to header and fields, no key),
// key unwrapping (opening code or phrase, identity, end code, clear), and
// opening a bundle under its key.
#include <algorithm>
#include <memory>

#include "binary_errors.hpp"
#include "kiv/crypto/codes.hpp"
#include "kiv/crypto/hpke.hpp"
#include "kiv/crypto/labels.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/crypto/sealed_field.hpp"
#include "kiv/format/reader.hpp"
#include "kiv/format/text.hpp"
#include "kiv/format/try.hpp"
#include "sealed_field_detail.hpp"
#include "magic.hpp"
#include "package_layout.hpp"

namespace kiv::crypto {

namespace {

using detail::framed;
using format::BinaryReader;
using format::MediaEntry;

// ---- framing ----------------------------------------------------------------

struct DecodedFlags {
    OpeningKind opening = OpeningKind::Code;
    bool practice = false;
    bool end_code = false;
};

// Turns the flag byte into one of seven accepted combinations. Without kNoOpeningSecret, the
// phrase and end code flags are free: four cases. With it alone the package is practice, and with
// kOpenExam it is an exam that opens without a secret, with or without an end code: three more.
// The rest contradict each other and are refused, so later code need not handle them.
// choose_secrets must set flags by the same table.
std::expected<DecodedFlags, CryptoError> decode_flags(std::uint8_t flags) {
    using namespace package_flags;
    // Only the low four bits have a meaning in this version; 16 or more sets another one.
    if (flags > 15) return std::unexpected(CryptoError::malformed("unknown flags"));
    const bool no_secret = flags & kNoOpeningSecret;
    const bool phrase = flags & kPassphrase;
    const bool end = flags & kEndCode;
    const bool open_exam = flags & kOpenExam;
    if ((no_secret && phrase) || (no_secret && end && !open_exam) || (open_exam && !no_secret))
        return std::unexpected(CryptoError::malformed("contradictory flags"));
    if (no_secret && open_exam) return DecodedFlags{OpeningKind::None, false, end};
    if (no_secret) return DecodedFlags{OpeningKind::None, true, false};
    return DecodedFlags{phrase ? OpeningKind::Passphrase : OpeningKind::Code, false, end};
}

// ---- key unwrapping ---------------------------------------------------------

std::expected<FieldKey, CryptoError> open_key_field(const PackageFile& pkg, PackageField field, std::string_view word,
                                                    std::span<const std::uint8_t> secret, const Salt& salt) {
    // The derivation accepts any secret and yields some key. Whether the secret was right shows
    // only in the next step, when the field fails to authenticate under that key.
    const FieldKey derived = KIV_TRY(derive_key(secret, salt, pkg.header.kdf_params));
    // The associated data is the header digest and the field's word, so a key field opens only
    // with its own header and in its own role.
    const SecretBytes plain = KIV_TRY(open_field(derived, pkg.field(field), field_aad(pkg.header_digest, word)));
    return key_from_bytes(plain.span());
}

// The canonical form of a typed code; a text that is no code opens nothing,
// and says so exactly as a wrong code does.
std::expected<SecretBytes, CryptoError> typed_code(std::string_view typed) {
    auto code = parse_code(typed);
    if (!code) return std::unexpected(CryptoError::wrong_secret());
    SecretBytes out(format::as_bytes(*code));
    // The SecretBytes holds its own copy by now, so the plain text left by parse_code is cleared.
    secure_wipe(code->data(), code->size());
    return out;
}

// Finds the content key by the opening kind in the header. With None the field is the key itself
// and the typed text is ignored. A phrase is trimmed and a code brought to its canonical form, as
// the writer did, because a single different byte would derive another key.
std::expected<FieldKey, CryptoError> unlock_content_key(const PackageFile& pkg, std::string_view typed) {
    const PackageHeader& h = pkg.header;
    switch (h.opening) {
        case OpeningKind::None: return key_from_bytes(pkg.field(PackageField::ContentKey));
        case OpeningKind::Passphrase: {
            const SecretBytes phrase = trim_passphrase(typed);
            return open_key_field(pkg, PackageField::ContentKey, labels::kContentKeyWord, phrase.span(),
                                  h.opening_salt);
        }
        case OpeningKind::Code: {
            const SecretBytes code = KIV_TRY(typed_code(typed));
            return open_key_field(pkg, PackageField::ContentKey, labels::kContentKeyWord, code.span(), h.opening_salt);
        }
    }
    // Reached only if `opening` holds none of the three kinds; it then answers as a wrong secret
    // would.
    return std::unexpected(CryptoError::wrong_secret());
}

// The teacher's way to the answer key, with no code and no Argon2 run. Both public keys must equal
// those in the header, and a missing identity is refused with the same error as another teacher's.
std::expected<FieldKey, CryptoError> unlock_with_identity(const PackageFile& pkg, const TeacherIdentity* identity) {
    if (identity == nullptr || identity->signing_public_key != pkg.header.signing_public_key ||
        identity->seal_public_key != pkg.header.seal_public_key)
        return std::unexpected(CryptoError::wrong_secret());
    const auto field = pkg.field(PackageField::TeacherKey);
    // The field is the HPKE encapsulated key followed by the ciphertext. This length check must
    // precede the copy and the subspan, which would otherwise reach past a short field.
    if (field.size() < kHpkeEncBytes) return std::unexpected(CryptoError::malformed("teacher key field"));
    HpkeEnc enc{};
    std::copy_n(field.begin(), kHpkeEncBytes, enc.begin());
    // The info label and the header digest must be the very ones seal_package gave to hpke_seal,
    // or the ciphertext will not open.
    const auto plain = hpke_open(enc, identity->seal_secret, format::as_bytes(labels::kAnswerKeyInfo),
                                 pkg.header_digest, field.subspan(kHpkeEncBytes));
    if (!plain) return std::unexpected(CryptoError::wrong_secret());
    return key_from_bytes(plain->span());
}

// Three ways to the same answer key: the teacher's identity, the end code, or the key in clear of
// a practice package. A way that the header does not offer is refused with not_allowed before its
// field is touched, which tells it apart from a wrong secret.
std::expected<FieldKey, CryptoError> unlock_answer_key(const PackageFile& pkg, const AnswerUnlock& unlock) {
    switch (unlock.kind) {
        case AnswerUnlock::Kind::Identity: return unlock_with_identity(pkg, unlock.identity);
        case AnswerUnlock::Kind::EndCode: {
            if (!pkg.header.end_code) return std::unexpected(CryptoError::not_allowed("this package has no end code"));
            const SecretBytes code = KIV_TRY(typed_code(unlock.end_code.text()));
            // Uses the end salt and the end key word, so even an end code equal to the opening
            // code derives a different key.
            return open_key_field(pkg, PackageField::EndKey, labels::kEndKeyWord, code.span(), pkg.header.end_salt);
        }
        case AnswerUnlock::Kind::Clear:
            if (!pkg.header.practice)
                return std::unexpected(CryptoError::not_allowed("the answers of an exam package are not in clear"));
            return key_from_bytes(pkg.field(PackageField::ClearAnswerKey));
    }
    return std::unexpected(CryptoError::wrong_secret());
}

// ---- payload ----------------------------------------------------------------

struct OpenedBundle {
    // Owns its data, unlike BundleInPlace, so it may outlive the decrypted bytes.
    format::Paper paper;
    std::vector<MediaEntry> entries;
};

// The entries point into the decrypted bundle, so whoever returns this onwards must also keep that
// buffer alive and unmoved.
struct BundleInPlace {
    format::Paper paper;
    std::vector<format::MediaEntryView> entries;  // borrowing the decrypted bundle
};

// The paper read out of a decrypted bundle, the other entries left in it.
std::expected<BundleInPlace, CryptoError> read_bundle(std::span<const std::uint8_t> plain, const char* no_paper) {
    std::vector<format::MediaEntryView> entries = KIV_TRY(framed(format::read_media_bundle_view(plain)));
    const auto at = std::find_if(entries.begin(), entries.end(),
                                 [](const format::MediaEntryView& e) { return e.path == kPaperEntryName; });
    if (at == entries.end()) return std::unexpected(CryptoError::malformed(no_paper));
    // Decoded before the erase below, which makes `at` invalid. The paper leaves the list, so
    // callers get it once, parsed, and the list holds the other entries.
    auto paper = decode_paper_text(at->data);
    if (!paper) return std::unexpected(paper.error());
    entries.erase(at);
    return BundleInPlace{std::move(*paper), std::move(entries)};
}

// The entries copied out; the decrypted bundle (and the paper text in it) is
// wiped on return.
std::expected<OpenedBundle, CryptoError> open_bundle(const PackageFile& pkg, const FieldKey& key, PackageField field,
                                                     std::string_view word, const char* no_paper) {
    const SecretBytes plain = KIV_TRY(open_field(key, pkg.field(field), field_aad(pkg.header_digest, word)));
    BundleInPlace in_place = KIV_TRY(read_bundle(plain.span(), no_paper));
    OpenedBundle out{std::move(in_place.paper), {}};
    out.entries.reserve(in_place.entries.size());
    // Each entry's bytes are copied because e.data points into `plain`, which is gone when this
    // function returns.
    for (format::MediaEntryView& e : in_place.entries)
        out.entries.push_back(MediaEntry{std::move(e.path), format::Bytes(e.data.begin(), e.data.end())});
    return out;
}

constexpr const char* kNoContentPaper = "no paper in the package";

// The common end of both open_answer_key overloads. The answers bundle has its own key, so
// unlocking the content gives no access to it.
std::expected<OpenedAnswers, CryptoError> open_answers(const PackageFile& pkg, const AnswerUnlock& unlock) {
    const FieldKey answer_key = KIV_TRY(unlock_answer_key(pkg, unlock));
    OpenedBundle answers = KIV_TRY(
        open_bundle(pkg, answer_key, PackageField::Answers, labels::kAnswersWord, "no paper in the answer key"));
    return OpenedAnswers{std::move(answers.paper), std::move(answers.entries)};
}

// Copies every field but the content into storage of its own, still sealed as in the file. The
// content slot stays empty: it is usually the large one, and opening the answers does not need it.
AnswerKeyPart answer_key_part(const PackageFile& pkg) {
    AnswerKeyPart part{pkg.header, pkg.header_digest, {}};
    for (std::size_t i = 0; i < kPackageFieldCount; ++i)
        if (i != static_cast<std::size_t>(PackageField::Content))
            part.fields[i].assign(pkg.fields[i].begin(), pkg.fields[i].end());
    return part;
}

}  // namespace

// Checks and splits a package without any key. The magic comes first, so a foreign file is
// wrong_kind however short it is, and the size check next makes the split into body and signature
// possible. The fields of the result are views into `file`, which must stay alive and unchanged
// while they are used.
std::expected<PackageFile, CryptoError> read_package(std::span<const std::uint8_t> file) {
    if (!detail::has_magic(file, detail::kPackageMagic)) return std::unexpected(CryptoError::wrong_kind());
    if (file.size() < kPackageMinBytes) return std::unexpected(CryptoError::malformed("truncated"));
    const auto body = file.first(file.size() - kSignatureBytes);
    const auto signature = file.last<kSignatureBytes>();

    // The body holds at least the 130 header bytes: these reads cannot fail.
    BinaryReader in(body);
    KIV_TRY(framed(in.take_bytes(sizeof detail::kPackageMagic)));
    const std::uint8_t version = KIV_TRY(framed(in.take_u8()));
    // Answered before the signature, as another version may place its keys and signature
    // elsewhere; the user then learns of the version instead of a failed signature.
    if (version != detail::kPackageVersion) return std::unexpected(CryptoError::unsupported_version(version));
    const std::uint8_t flags = KIV_TRY(framed(in.take_u8()));
    PackageFile pkg;
    PackageHeader& h = pkg.header;
    h.package_id = KIV_TRY(framed(in.take_array16()));
    h.signing_public_key.bytes = KIV_TRY(framed(in.take_array32()));
    h.seal_public_key.bytes = KIV_TRY(framed(in.take_array32()));
    // Nothing the file says is believed before its signature is checked.
    KIV_TRY(verify_signature(h.signing_public_key, body, signature));
    h.kdf_params.memory_kib = KIV_TRY(framed(in.take_u32()));
    h.kdf_params.iterations = KIV_TRY(framed(in.take_u32()));
    h.kdf_params.lanes = KIV_TRY(framed(in.take_u32()));
    KIV_TRY(check_kdf_params(h.kdf_params));
    h.opening_salt = KIV_TRY(framed(in.take_array16()));
    h.end_salt = KIV_TRY(framed(in.take_array16()));
    // Covers the same 130 bytes that the writer hashed: 4 magic, 1 version, 1 flags, 16 id, 64
    // keys, 12 settings and 32 salt bytes. Since each sealed field is bound to this digest, none
    // opens under a header changed in any byte.
    pkg.header_digest = sha256(file.first(kPackageHeaderBytes));
    const DecodedFlags decoded = KIV_TRY(decode_flags(flags));
    h.opening = decoded.opening;
    h.practice = decoded.practice;
    h.end_code = decoded.end_code;
    // Each field has a length prefix, even when empty, so the loop always reads the same number in
    // the order of PackageField.
    for (auto& field : pkg.fields) field = KIV_TRY(framed(in.take_len_bytes()));
    // No stray bytes may stand between the last field and the signature.
    KIV_TRY(framed(in.expect_end()));
    return pkg;
}

// Needs the whole file, not just its first bytes, since the signature at the end covers everything
// before it.
std::expected<PackageHeader, CryptoError> read_package_header(std::span<const std::uint8_t> file) {
    return KIV_TRY(read_package(file)).header;
}

std::expected<OpenedPackage, CryptoError> open_exam_package(std::span<const std::uint8_t> file,
                                                            std::string_view secret) {
    const PackageFile pkg = KIV_TRY(read_package(file));
    const FieldKey content_key = KIV_TRY(unlock_content_key(pkg, secret));
    OpenedBundle content =
        KIV_TRY(open_bundle(pkg, content_key, PackageField::Content, labels::kContentWord, kNoContentPaper));
    return OpenedPackage{std::move(content.paper), std::move(content.entries), pkg.header};
}

// Like open_exam_package, but the entries stay in the decrypted buffer instead of being copied.
// The result carries the shared pointer that keeps that buffer alive, and its views hold only as
// long as that pointer does.
std::expected<OpenedPackageInPlace, CryptoError> open_exam_package_in_place(std::span<const std::uint8_t> file,
                                                                           std::string_view secret) {
    const PackageFile pkg = KIV_TRY(read_package(file));
    const FieldKey content_key = KIV_TRY(unlock_content_key(pkg, secret));
    auto plain = std::make_shared<const SecretBytes>(KIV_TRY(
        open_field(content_key, pkg.field(PackageField::Content), field_aad(pkg.header_digest, labels::kContentWord))));
    BundleInPlace content = KIV_TRY(read_bundle(plain->span(), kNoContentPaper));
    // Taken before `plain` is moved into the result, after which it is null. Moving a shared
    // pointer leaves the bytes where they are, so the span and the entries stay valid.
    const std::span<const std::uint8_t> bundle = plain->span();
    return OpenedPackageInPlace{std::move(content.paper), std::move(plain), bundle, std::move(content.entries),
                                pkg.header};
}

// Saves the second buffer by decrypting the content over its own ciphertext in the caller's
// vector. Afterwards the vector is no longer a package: its signature does not match and
// read_package refuses it. Other holders of the pointer see the change, and none may resize the
// vector while the views are in use.
std::expected<OpenedPackageInFile, CryptoError> open_exam_package_in_file(std::shared_ptr<std::vector<std::uint8_t>> file,
                                                                         std::string_view secret) {
    if (!file) return std::unexpected(CryptoError::wrong_kind());
    const PackageFile pkg = KIV_TRY(read_package(*file));
    const FieldKey content_key = KIV_TRY(unlock_content_key(pkg, secret));
    // Cut out now because the answers can no longer be read from the file once its content is
    // overwritten; this part is what open_answer_key takes later.
    AnswerKeyPart answer_key = answer_key_part(pkg);
    // The content field as the writable part of the file it was read from.
    const auto content = pkg.field(PackageField::Content);
    // The field is a read-only view, so its offset in the file is applied to the writable vector.
    // If the field starts at byte 200, `where` starts at file->data() + 200.
    const std::span<std::uint8_t> where(file->data() + (content.data() - file->data()), content.size());
    const std::span<const std::uint8_t> plain = KIV_TRY(
        detail::open_field_in_place(content_key, where, field_aad(pkg.header_digest, labels::kContentWord)));
    BundleInPlace opened = KIV_TRY(read_bundle(plain, kNoContentPaper));
    return OpenedPackageInFile{
        OpenedPackageInPlace{std::move(opened.paper), std::move(file), plain, std::move(opened.entries), pkg.header},
        std::move(answer_key)};
}

std::expected<OpenedAnswers, CryptoError> open_answer_key(std::span<const std::uint8_t> file,
                                                          const AnswerUnlock& unlock) {
    return open_answers(KIV_TRY(read_package(file)), unlock);
}

// Rebuilds just enough of a package for open_answers. A part carries no signature, so it should
// come from open_exam_package_in_file, which checked one. The fields borrow from `part` during the
// call only, as open_bundle copies out what it returns.
std::expected<OpenedAnswers, CryptoError> open_answer_key(const AnswerKeyPart& part, const AnswerUnlock& unlock) {
    PackageFile pkg;
    pkg.header = part.header;
    pkg.header_digest = part.header_digest;
    for (std::size_t i = 0; i < kPackageFieldCount; ++i) pkg.fields[i] = part.fields[i];
    return open_answers(pkg, unlock);
}

std::expected<format::Paper, CryptoError> open_answer_paper(std::span<const std::uint8_t> file,
                                                            const AnswerUnlock& unlock) {
    return KIV_TRY(open_answer_key(file, unlock)).paper;
}

// Bytes that are not UTF-8 are refused before parsing, and a single diagnostic of severity Error
// refuses the whole paper. Lesser diagnostics are dropped.
std::expected<format::Paper, CryptoError> decode_paper_text(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!format::is_valid_utf8(text)) return std::unexpected(CryptoError::malformed("paper is not UTF-8"));
    format::ParsedPaper parsed = format::parse_paper(text);
    const bool has_error = std::any_of(parsed.diagnostics.begin(), parsed.diagnostics.end(), [](const auto& d) {
        return d.severity == format::Severity::Error;
    });
    if (has_error) return std::unexpected(CryptoError::malformed("paper text"));
    // The lines counted by the parser belong to the text inside the package, which the caller
    // never sees.
    for (format::Question& q : parsed.paper.questions) q.source_line = 0;
    return std::move(parsed.paper);
}

// Returns the index of the first entry with the paper's name, or nullopt, also for an empty list.
std::optional<std::size_t> find_paper_entry(const std::vector<MediaEntry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].path == kPaperEntryName) return i;
    return std::nullopt;
}

// The exact length is required before the copy: a longer input would overrun the key and a shorter
// one leave part of it unset.
std::expected<FieldKey, CryptoError> key_from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kFieldKeyBytes) return std::unexpected(CryptoError::malformed("key length"));
    FieldKey key;
    std::copy(bytes.begin(), bytes.end(), key.bytes().begin());
    return key;
}

std::string teacher_fingerprint(const PackageHeader& header) {
    return teacher_fingerprint(header.signing_public_key, header.seal_public_key);
}

}  // namespace kiv::crypto
