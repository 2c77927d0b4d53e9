// The one writer of .kivpack files.
#include <algorithm>
#include <limits>

#include "kiv/crypto/codes.hpp"
#include "kiv/crypto/hpke.hpp"
#include "kiv/crypto/labels.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/crypto/sealed_field.hpp"
#include "kiv/format/candidate.hpp"
#include "kiv/format/try.hpp"
#include "kiv/format/writer.hpp"
#include "package_layout.hpp"
#include "sealed_field_detail.hpp"

namespace kiv::crypto {

namespace {

using format::BinaryWriter;
using format::MediaEntry;

// What choose_secrets settled: an empty optional means that no such secret exists, and
// seal_package then derives no key for it. The flags always agree with the two optionals.
struct Secrets {
    std::uint8_t flags = 0;
    std::optional<SecretBytes> opening;  // canonical code or trimmed phrase
    std::optional<SecretBytes> end;      // canonical end code
};

// Gives the same bytes as the reader's typed_code, so a code typed in another accepted form
// derives the same key. Here a text that is no code is reported as bad_code, since the person is
// choosing it, not guessing it.
std::expected<SecretBytes, CryptoError> canonical_code(const SecretBytes& typed) {
    auto code = parse_code(typed.text());
    if (!code) return std::unexpected(CryptoError::bad_code());
    SecretBytes out(format::as_bytes(*code));
    secure_wipe(code->data(), code->size());
    return out;
}

// Steps 2 to 4 of the writer: which secrets, which flags, and the refusals.
std::expected<Secrets, CryptoError> choose_secrets(const PackageOptions& options) {
    Secrets s;
    switch (options.opening.kind) {
        // A code sets no flag: it is the kind the reader assumes when neither of the other two is
        // marked.
        case OpeningKind::Code:
            s.opening = KIV_TRY(canonical_code(options.opening.secret));
            break;
        case OpeningKind::Passphrase:
            s.opening = KIV_TRY(check_passphrase(options.opening.secret.text()));
            s.flags = package_flags::kPassphrase;
            break;
        case OpeningKind::None:
            // The practice flag decides between the two kinds without a secret. An exam with an
            // end code ends up with three flags, kNoOpeningSecret, kOpenExam and kEndCode, which
            // decode_flags accepts.
            s.flags = options.practice ? package_flags::kNoOpeningSecret
                                       : package_flags::kNoOpeningSecret | package_flags::kOpenExam;
            break;
    }
    // Practice packages hold the answer key in clear, so a secret on them would protect nothing;
    // decode_flags would not read such a combination back as practice either.
    if (options.practice && s.opening) return std::unexpected(CryptoError::not_allowed("a practice package with an opening secret"));
    if (options.practice && options.end_code) return std::unexpected(CryptoError::not_allowed("an end code on a practice package"));
    if (options.end_code) {
        s.end = KIV_TRY(canonical_code(*options.end_code));
        s.flags |= package_flags::kEndCode;
    }
    return s;
}

// Works on a copy, so the caller's paper keeps its notes. Both the paper's and the themes' notes
// go, before either bundle is made, so neither one carries them.
format::Paper without_notes(const format::Paper& paper) {
    format::Paper copy = paper;
    copy.notes.clear();
    for (format::Theme& theme : copy.themes) theme.notes.clear();
    return copy;
}

MediaEntry paper_entry(const format::Paper& paper) {
    const std::string text = format::serialize_paper(paper);
    return MediaEntry{std::string(kPaperEntryName), std::vector<std::uint8_t>(text.begin(), text.end())};
}

// A sealed field written where it is stored: u32 length, nonce space, the
// bundle, tag space. Returns the offset of the field's nonce in `out`.
std::size_t put_bundle_field_space(BinaryWriter& out, std::span<const MediaEntry* const> entries, std::size_t size) {
    static constexpr std::array<std::uint8_t, kFieldNonceBytes> kNonceSpace{};
    static constexpr std::array<std::uint8_t, kFieldTagBytes> kTagSpace{};
    // The length counts nonce, bundle and tag but not itself. The cast loses nothing only because
    // seal_package calls fits_field first.
    out.put_u32(static_cast<std::uint32_t>(size));
    // Taken after the length: in an empty writer it is 4. Being an offset and not a pointer, it
    // stays right when the buffer is moved out of the writer.
    const std::size_t at = out.bytes().size();
    out.put_bytes(kNonceSpace);
    format::put_media_bundle(out, entries);
    out.put_bytes(kTagSpace);
    return at;
}

// The largest size that the 32-bit length prefix can hold is 4294967295.
bool fits_field(std::size_t sealed_size) { return sealed_size <= std::numeric_limits<std::uint32_t>::max(); }

}  // namespace

// The 32 digest bytes followed by the word, with no separator needed as the digest has a fixed
// length. Writer and reader both call this, so a field moved to another package or another role
// does not open.
std::vector<std::uint8_t> field_aad(const Sha256Digest& header_digest, std::string_view word) {
    std::vector<std::uint8_t> ad(header_digest.begin(), header_digest.end());
    ad.insert(ad.end(), word.begin(), word.end());
    return ad;
}

// Builds the file in its final order: header, content key, content, teacher's copy of the answer
// key, end code's copy, clear copy, answers, signature. The header comes first because its digest
// is bound into what is sealed after it. Two independent keys separate what the candidate opens
// from what only an answer unlock opens. Any failure returns before a partial file can leave.
std::expected<std::vector<std::uint8_t>, CryptoError> seal_package(const TeacherIdentity& identity,
                                                                   const format::Paper& paper,
                                                                   const std::vector<MediaEntry>& content_entries,
                                                                   const std::vector<MediaEntry>& answer_entries,
                                                                   const PackageOptions& options,
                                                                   RandomSource& random) {
    // Checked even when no key will be derived, since read_package refuses any header with
    // settings out of range.
    const KdfParams kdf = KIV_TRY(check_kdf_params(options.kdf_params));
    const Secrets secrets = KIV_TRY(choose_secrets(options));

    PackageHeader header;
    header.signing_public_key = identity.signing_public_key;
    header.seal_public_key = identity.seal_public_key;
    header.kdf_params = kdf;
    random.fill(header.package_id);
    random.fill(header.opening_salt);
    // Drawn even without an end code, as the header has a fixed size and no optional parts.
    random.fill(header.end_salt);
    BinaryWriter head;
    detail::put_package_header(head, header, secrets.flags);
    // The header must be complete here: a later change to it would leave every sealed field bound
    // to the wrong digest.
    const Sha256Digest digest = sha256(head.bytes());

    const format::Paper full = without_notes(paper);
    // The content bundle gets only the candidate copy; the full paper goes into the answers
    // bundle, under the other key.
    const MediaEntry content_paper = paper_entry(format::candidate_copy(full));
    MediaEntry answer_paper = paper_entry(full);
    // The lists hold pointers, so the two papers and the caller's entries must stay in place until
    // both bundles are laid out.
    std::vector<const MediaEntry*> content_list{&content_paper};
    for (const MediaEntry& e : content_entries) content_list.push_back(&e);
    std::vector<const MediaEntry*> answer_list{&answer_paper};
    for (const MediaEntry& e : answer_entries)
        if (e.path != kPaperEntryName) answer_list.push_back(&e);

    FieldKey content_key;
    random.fill(content_key.bytes());
    FieldKey answer_key;
    random.fill(answer_key.bytes());
    // Both derivations run before the bundles are laid out, so that Argon2id's
    // memory is given back before the largest buffer is made.
    std::optional<FieldKey> opening_key;
    if (secrets.opening) opening_key = KIV_TRY(derive_key(secrets.opening->span(), header.opening_salt, kdf));
    std::optional<FieldKey> end_key;
    if (secrets.end) end_key = KIV_TRY(derive_key(secrets.end->span(), header.end_salt, kdf));

    const std::size_t content_size = format::media_bundle_size(content_list) + kSealedFieldOverhead;
    const std::size_t answers_size = format::media_bundle_size(answer_list) + kSealedFieldOverhead;
    if (!fits_field(content_size) || !fits_field(answers_size))
        return std::unexpected(CryptoError::malformed("plaintext too long"));
    // These sizes must follow the same conditions as the writes below. A sealed key adds the nonce
    // and tag overhead, a clear one does not, and an absent field counts 0 here, its 4-byte length
    // being included in the total.
    const std::size_t field1 = opening_key ? kFieldKeyBytes + kSealedFieldOverhead : kFieldKeyBytes;
    const std::size_t field3 = kHpkeEncBytes + kFieldKeyBytes + kHpkeTagBytes;
    const std::size_t field4 = end_key ? kFieldKeyBytes + kSealedFieldOverhead : 0;
    const std::size_t field5 = options.practice ? kFieldKeyBytes : 0;
    const std::size_t total = kPackageHeaderBytes + 4 * kPackageFieldCount + field1 + content_size + field3 + field4 +
                              field5 + answers_size + kSignatureBytes;

    // Fields 1 and 2 go straight into the file buffer, reserved once at its
    // final size: the content is laid out and encrypted in place.
    BinaryWriter out;
    out.reserve(total);
    out.put_bytes(head.bytes());
    if (opening_key) {
        const auto sealed = KIV_TRY(
            seal_field(*opening_key, content_key.bytes(), field_aad(digest, labels::kContentKeyWord), random));
        out.put_str(format::ByteView(sealed));
    } else {
        // Without an opening secret the content key stands in the file as it is, and the reader
        // takes it directly.
        out.put_str(format::ByteView(content_key.bytes()));
    }
    const std::size_t content_at = put_bundle_field_space(out, content_list, content_size);
    std::vector<std::uint8_t> file = std::move(out).take();
    // Fills in the nonce space, encrypts the bundle over itself and writes the tag, all within the
    // reserved range, so the field keeps its size.
    KIV_TRY(detail::seal_field_in_place(content_key, std::span(file).subspan(content_at, content_size),
                                        field_aad(digest, labels::kContentWord), random));

    BinaryWriter keys;
    // The same answer key is wrapped up to three times, for the teacher, the end code and
    // practice; each copy opens the one answers field.
    const auto teacher = hpke_seal(identity.seal_public_key, format::as_bytes(labels::kAnswerKeyInfo), digest,
                                   answer_key.bytes(), random);
    if (!teacher) return std::unexpected(CryptoError::malformed("cannot seal for the teacher key"));
    // The length is written by hand because the field joins two pieces, the encapsulated key and
    // the ciphertext.
    keys.put_u32(static_cast<std::uint32_t>(field3)).put_bytes(teacher->enc).put_bytes(teacher->ciphertext);
    if (end_key) {
        const auto sealed =
            KIV_TRY(seal_field(*end_key, answer_key.bytes(), field_aad(digest, labels::kEndKeyWord), random));
        keys.put_str(format::ByteView(sealed));
    } else {
        // An absent field is still written, as a zero length, because the reader expects every
        // field in its place.
        keys.put_u32(0);
    }
    if (options.practice) {
        keys.put_str(format::ByteView(answer_key.bytes()));
    } else {
        keys.put_u32(0);
    }
    file.insert(file.end(), keys.bytes().begin(), keys.bytes().end());

    BinaryWriter answers;
    // The 4 is the length prefix. With the whole field reserved, the plain answers are laid out
    // without the buffer having to grow and leave a copy behind.
    answers.reserve(answers_size + 4);
    const std::size_t answers_at = put_bundle_field_space(answers, answer_list, answers_size);
    std::vector<std::uint8_t> answers_field = std::move(answers).take();
    // The bundle has its own copy by now. answer_list still points here, so it must not be laid
    // out again after this.
    secure_wipe(answer_paper.data.data(), answer_paper.data.size());
    KIV_TRY(detail::seal_field_in_place(answer_key, std::span(answers_field).subspan(answers_at, answers_size),
                                        field_aad(digest, labels::kAnswersWord), random));
    file.insert(file.end(), answers_field.begin(), answers_field.end());

    // Signed last, over every byte before it, and appended without a length: the reader takes the
    // final kSignatureBytes as the signature and the rest as the body.
    const Signature signature = sign_bytes(identity, file);
    file.insert(file.end(), signature.begin(), signature.end());
    return file;
}

}  // namespace kiv::crypto
