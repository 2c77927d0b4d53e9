// Makes the player's browser-test fixtures from the libraries themselves (no
// committed binaries), and opens a saved copy for the tests to check:
//   kiv-player-fixtures make <folder>        teacher.kivid, packages of each opening kind, one with
//   formula-only options, bad files,
//   manifest.json kiv-player-fixtures open-copy <kivres> <kivid> <phrase>   the copy's record as JSON
// Key derivations use the smallest settings the format allows.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kiv/crypto/codes.hpp"
#include "kiv/crypto/copy.hpp"
#include "kiv/crypto/identity.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/format/reader.hpp"
#include "kiv/format/tokens.hpp"

namespace {

using namespace kiv;
using Bytes = std::vector<std::uint8_t>;

// Seals teacher.kivid and goes into the manifest as identityPhrase, so a test can hand it to
// open-copy later. It differs from kOpeningPhrase, so passing one where the other is wanted cannot
// match by accident.
constexpr std::string_view kPhrase = "a long enough phrase";
constexpr std::string_view kOpeningPhrase = "the quick brown fox jumps";

const char* kPaper =
    "---\n"
    "title: Fractions and primes\n"
    "description: A short paper with *three* questions.\n"
    "lang: en\n"
    "languages: en, fr\n"
    "duration: 10\n"
    "shuffleQuestions: false\n"
    "shuffleOptions: false\n"
    "---\n"
    "\n"
    "# THEME t1 | Numbers\n"
    "COURSE: Chapter 1\n"
    "\n"
    "## Q q1\n"
    "What is $\\frac{1}{2} + \\frac{1}{2}$?\n"
    "\n"
    "![A half](media/half.png)\n"
    "\n"
    "- [x] 1\n"
    "  > Two halves make one.\n"
    "- [ ] 2\n"
    "- [ ] 1/4\n"
    "\n"
    "RULE: Add the numerators over the same denominator.\n"
    "REVIEW: Chapter 1\n"
    "\n"
    "## Q q2\n"
    "Pick the primes.\n"
    "\n"
    "- [x] 2\n"
    "- [x] 3\n"
    "- [ ] 4\n"
    "\n"
    "## Q q3\n"
    "Is 7 prime?\n"
    "\n"
    "```py\n"
    "n = 7\n"
    "```\n"
    "\n"
    "- [x] yes\n"
    "- [ ] no\n";

// Options that are a formula alone: one drawn from the formula table, one
// shown as its source (no MathML for it).
const char* kFormulaPaper =
    "---\n"
    "title: Formulas only\n"
    "lang: en\n"
    "shuffleOptions: false\n"
    "---\n"
    "\n"
    "## Q f1\n"
    "Which one equals one?\n"
    "\n"
    "- [x] $\\frac{1}{2} + \\frac{1}{2}$\n"
    "- [ ] $2^{10}$\n";

// Unbroken text everywhere a paper puts text: a web address, identifiers and
// long words in the title, description, theme, statement, options,
// explanations, rule and review, a long code line, a display formula wider
// than the page (its MathML from the content entries below), and a long line
// of fenced code in an explanation.
const char* kLongWordsPaper =
    "---\n"
    "title: Pneumonoultramicroscopicsilicovolcanoconiosis_and_Hippopotomonstrosesquippedaliophobia_paper\n"
    "description: Read https://example.org/a/very/long/address/that/never/breaks/anywhere/at/all/"
    "index.html?query=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa first.\n"
    "lang: en\n"
    "languages: en, fr\n"
    "duration: 10\n"
    "extraTime: true\n"
    "shuffleQuestions: false\n"
    "shuffleOptions: false\n"
    "---\n"
    "\n"
    "# THEME t1 | Supercalifragilisticexpialidocious_Antidisestablishmentarianism_Theme\n"
    "COURSE: https://example.org/courses/chapter-one/section-two/part-three/aaaaaaaaaaaaaaaaaaaaaaaa\n"
    "\n"
    "## Q q1\n"
    "Which identifier is AbstractSingletonProxyFactoryBeanDefinitionRegistryPostProcessorHolderImpl?\n"
    "$$x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+"
    "x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x+x$$\n"
    "\n"
    "```py\n"
    "very_long_variable_name = "
    "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'\n"
    "```\n"
    "\n"
    "- [x] AbstractSingletonProxyFactoryBeanDefinitionRegistryPostProcessorHolderImpl\n"
    "  > See https://example.org/docs/AbstractSingletonProxyFactoryBeanDefinitionRegistryPostProcessor\n"
    "- [ ] Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogochwithalongertail\n"
    "  > Donaudampfschifffahrtselektrizitätenhauptbetriebswerkbauunterbeamtengesellschaft\n"
    "  >\n"
    "  > ```\n"
    "  >\n"
    "  > print('bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb')\n"
    "  >\n"
    "  > ```\n"
    "\n"
    "RULE: Rechtsschutzversicherungsgesellschaftenvertragsbedingungenzusammenfassungen\n"
    "REVIEW: https://example.org/review/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
    "\n"
    "# THEME t2 | Pseudopseudohypoparathyroidism_Spectrophotofluorometrically_Theme\n"
    "\n"
    "## Q q2\n"
    "Pick Honorificabilitudinitatibus_Floccinaucinihilipilification_Sesquipedalianism.\n"
    "\n"
    "- [x] Honorificabilitudinitatibus_Floccinaucinihilipilification_Sesquipedalianism\n"
    "- [x] 12345678901234567890123456789012345678901234567890123456789012345678901234567890\n"
    "- [ ] Tetrahydrocannabinolcarboxylicacidglucuronidemetabolitedeterminationmethod\n";

// A one-pixel PNG.
const Bytes kPng = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
                    0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
                    0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// An existing file is replaced whole. Binary mode keeps a 0x0a byte from becoming two bytes on
// Windows, which would break a sealed package. An empty vector still leaves a file of zero bytes,
// and empty.kivpack is made that way.
void write(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A file that cannot be opened comes back as an empty vector, not as an error, so a wrong path
// only shows when the bytes are parsed or opened.
Bytes read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // istreambuf_iterator takes the raw bytes; istream_iterator would skip those that look like
    // white space, such as 0x20 and 0x0a.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes text_bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// Gives two lower-case digits for each byte with nothing between them: {0x0a, 0xff} becomes
// "0aff". The manifest and open_copy both print package ids through it, so a test can compare the
// two strings directly.
std::string hex(std::span<const std::uint8_t> b) {
    std::string out;
    for (std::uint8_t c : b) {
        // Room for two digits and the null that snprintf adds.
        char h[3];
        std::snprintf(h, sizeof h, "%02x", c);
        out += h;
    }
    return out;
}

// The formula paper is sealed with these entries too. Its first option repeats the formula source
// below and so finds its MathML, while the token and picture entries match nothing in that paper.
std::vector<format::MediaEntry> content_entries() {
    // The flag is false for a formula inside a line; the wide $$ formula of the long-words paper
    // sets it to true. The second field has to equal the text between the dollar signs.
    const format::FormulaTable formulas = {
        {false, "\\frac{1}{2} + \\frac{1}{2}",
         "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mfrac><mn>1</mn><mn>2</mn></mfrac><mo>+</mo>"
         "<mfrac><mn>1</mn><mn>2</mn></mfrac></math>"}};
    // The pieces keep their spaces, so joined in order they give back the source line of q3: "n "
    // + "=" + " 7" is "n = 7".
    const format::CodeTokens tokens = {{"q3",
                                        0,
                                        {{{format::TokenKind::Plain, "n "},
                                          {format::TokenKind::Operator, "="},
                                          {format::TokenKind::Number, " 7"}}}}};
    return {{"code.tokens", format::write_code_tokens(tokens)},
            {"formulas.mathml", format::write_formula_table(formulas)},
            {"media/half.png", kPng}};
}

// The long-words paper's wide display formula: fifty x's summed.
std::vector<format::MediaEntry> long_words_entries() {
    // The MathML and the source grow in step in one loop, so they describe the same sum. The
    // source has to equal the text between the $$ marks in kLongWordsPaper for the entry to belong
    // to that formula.
    std::string mathml = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\"><mrow>";
    std::string source;
    for (int i = 0; i < 50; ++i) {
        // The plus goes before each x except the first, so fifty x's get forty-nine plus signs and
        // none is left at the end.
        if (i != 0) {
            mathml += "<mo>+</mo>";
            source += "+";
        }
        mathml += "<mi>x</mi>";
        source += "x";
    }
    mathml += "</mrow></math>";
    const format::FormulaTable formulas = {{true, source, mathml}};
    return {{"formulas.mathml", format::write_formula_table(formulas)}};
}

// Seals every package under one identity and returns 1 at the first seal that fails. The manifest
// is written last, so a run that stops early does not write a new one.
int make(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    // The identity and both codes are drawn afresh on each run, so a test has to take the
    // fingerprint and the codes from manifest.json and cannot hard-code them.
    const crypto::TeacherIdentity teacher = crypto::generate_identity(crypto::os_random());
    auto id_file = crypto::seal_identity(teacher, kPhrase, crypto::kSmallestKdf);
    if (!id_file) return 1;
    write(dir / "teacher.kivid", *id_file);
    const format::Paper paper = format::parse_paper(kPaper).paper;
    const std::string opening = crypto::new_code(crypto::os_random());
    const std::string end = crypto::new_code(crypto::os_random());
    nlohmann::json manifest = {{"openingCode", opening},
                               {"endCode", end},
                               {"openingPhrase", kOpeningPhrase},
                               {"identityPhrase", kPhrase},
                               {"fingerprint", crypto::teacher_fingerprint(teacher)},
                               {"title", paper.title}};
    struct Kind {
        const char* file;
        crypto::Opening opening;
        bool end_code;
        bool practice;
    };
    // Three ways of opening an exam, each with an end code, and a practice paper that has neither
    // an opening secret nor an end code.
    Kind kinds[] = {{"exam-code.kivpack", crypto::Opening::code(opening), true, false},
                    {"exam-phrase.kivpack", crypto::Opening::passphrase(kOpeningPhrase), true, false},
                    {"open-exam.kivpack", crypto::Opening::none(), true, false},
                    {"practice.kivpack", crypto::Opening::none(), false, true}};
    for (Kind& k : kinds) {
        crypto::PackageOptions o;
        o.opening = k.opening;
        // The three exams share one end code, the manifest's endCode. For the practice paper the
        // option stays unset.
        if (k.end_code) o.end_code = crypto::SecretBytes(format::as_bytes(end));
        o.kdf_params = crypto::kSmallestKdf;
        o.practice = k.practice;
        auto pkg = crypto::seal_package(teacher, paper, content_entries(), {}, o, crypto::os_random());
        if (!pkg) {
            std::cerr << k.file << ": " << crypto::crypto_error_text(pkg.error()) << "\n";
            return 1;
        }
        write(dir / k.file, *pkg);
        // The header is read from the sealed bytes alone, with no code or phrase, even for the
        // packages that need one to open.
        const auto header = crypto::read_package_header(*pkg);
        // The "packages" object comes into being at the first assignment. Only the four packages
        // of this loop get an id in it; those sealed further down do not.
        manifest["packages"][k.file] = hex(header->package_id);
        // k.file is a plain pointer, so without the string_view the comparison would be between
        // addresses and not text.
        if (std::string_view(k.file) == "exam-code.kivpack") {
            // Works on a copy, so the intact exam-code.kivpack stays usable beside the altered
            // one.
            Bytes altered = *pkg;
            // Flipping the lowest bit changes the byte whatever its value was, and leaves the
            // length as it is.
            altered[200] ^= 1;  // past the five first bytes: the signature fails
            write(dir / "altered.kivpack", altered);
            // Keeps the first half, rounded down: of 1001 bytes, 500 remain.
            write(dir / "truncated.kivpack",
                  Bytes(pkg->begin(), pkg->begin() + static_cast<long>(pkg->size() / 2)));
        }
    }
    {
        // Larger than one piece of the page's Base64 reading of a fetched file.
        std::vector<format::MediaEntry> entries = content_entries();
        // No question of the paper refers to this entry; it is there for its weight alone. As
        // Base64 its 200000 bytes take 266668 characters.
        entries.push_back({"media/large.bin", Bytes(200000, 0x5a)});
        crypto::PackageOptions o;
        o.opening = crypto::Opening::code(opening);
        o.kdf_params = crypto::kSmallestKdf;
        auto pkg = crypto::seal_package(teacher, paper, entries, {}, o, crypto::os_random());
        if (!pkg) return 1;
        write(dir / "exam-large.kivpack", *pkg);
    }
    {
        // Opening it costs a heavy key derivation (256 MiB, 3 passes).
        crypto::PackageOptions o;
        o.opening = crypto::Opening::code(opening);
        // The first number counts KiB: 262144 / 1024 = 256 MiB. Sealing has to derive the key as
        // well, so make pays this cost once itself.
        o.kdf_params = {262144, 3, 1};
        auto pkg = crypto::seal_package(teacher, paper, content_entries(), {}, o, crypto::os_random());
        if (!pkg) return 1;
        write(dir / "exam-heavy.kivpack", *pkg);
    }
    {
        crypto::PackageOptions o;
        o.opening = crypto::Opening::none();
        o.kdf_params = crypto::kSmallestKdf;
        auto pkg = crypto::seal_package(teacher, format::parse_paper(kFormulaPaper).paper, content_entries(),
                                        {}, o, crypto::os_random());
        if (!pkg) return 1;
        write(dir / "formulas.kivpack", *pkg);
    }
    {
        // Long words, with an end code: every screen up to the review.
        crypto::PackageOptions o;
        o.opening = crypto::Opening::none();
        o.end_code = crypto::SecretBytes(format::as_bytes(end));
        o.kdf_params = crypto::kSmallestKdf;
        // This paper needs its own entries, because its display formula has a source that
        // content_entries does not hold.
        auto pkg = crypto::seal_package(teacher, format::parse_paper(kLongWordsPaper).paper, long_words_entries(),
                                        {}, o, crypto::os_random());
        if (!pkg) return 1;
        write(dir / "long-words.kivpack", *pkg);
    }
    {
        // A candidate's own sealed copy, picked where a paper is expected.
        const auto header = crypto::read_package_header(read(dir / "open-exam.kivpack"));
        // Only the package id and the name are filled in. The id ties the copy to
        // open-exam.kivpack; the answers stay empty.
        format::CopyRecord record;
        record.package_id = header->package_id;
        // The accented name travels inside the record, while the file name below keeps to ASCII so
        // that the path works on every platform.
        record.name = "Noé";
        auto sealed = crypto::seal_copy(*header, record, crypto::os_random());
        if (!sealed) return 1;
        write(dir / "Noe.kivres", sealed->bytes);
    }
    write(dir / "empty.kivpack", {});
    write(dir / "notes.kivpack", text_bytes("just some text, not a package\n"));
    // The temporary stream closes at the end of this statement, so the manifest is on disk before
    // make returns.
    std::ofstream(dir / "manifest.json") << manifest.dump(2) << "\n";
    return 0;
}

// Opens the identity first, since the copy can only be opened with it. Both failures return 1, but
// they can be told apart: a wrong phrase or identity file prints nothing, while a copy that does
// not open prints a JSON object with its error name.
int open_copy(const std::filesystem::path& copy, const std::filesystem::path& id, std::string_view phrase) {
    auto teacher = crypto::open_identity(read(id), phrase);
    if (!teacher) return 1;
    const Bytes bytes = read(copy);
    auto opened = crypto::open_copy(bytes, *teacher);
    if (!opened) {
        std::cout << nlohmann::json{{"error", crypto::crypto_error_name(opened.error())}}.dump() << "\n";
        return 1;
    }
    // Starts as an explicit array, so a copy without answers prints [] and not null.
    nlohmann::json answers = nlohmann::json::array();
    for (const format::CopyAnswer& a : opened->record.answers)
        answers.push_back({{"question", a.question_id}, {"options", a.option_ids}, {"reported", a.reported}});
    // The whole record goes out as one line of JSON, with the package id in the same hex form as
    // in the manifest.
    std::cout << nlohmann::json{{"name", opened->record.name},
                                {"packageId", hex(opened->record.package_id)},
                                {"receipt", opened->receipt},
                                {"elapsed", opened->record.elapsed},
                                {"departures", opened->record.departures},
                                {"answers", answers}}
                     .dump()
              << "\n";
    return 0;
}

// An open paper of `questions` questions, each showing a picture of its own
// that the trailing bytes make `megabytes_each` long (a picture decodes
// whatever follows its end): the large-media case of the benchmarks.
int media_package(const std::filesystem::path& file, int questions, int megabytes_each) {
    // The text and the media grow in one loop, so question i and its picture always share a
    // number: for i = 2 they are q2 and media/picture2.png.
    std::string text = "---\ntitle: Pictures\nlang: en\nshuffleQuestions: false\nshuffleOptions: false\n---\n\n"
                       "# THEME t | Pictures\n";
    std::vector<format::MediaEntry> media;
    for (int i = 1; i <= questions; ++i) {
        const std::string n = std::to_string(i);
        text += "\n## Q q" + n + "\nWhat does picture " + n + " show?\n\n![Picture " + n + "](media/picture" + n +
                ".png)\n\n- [x] a dot\n- [ ] a line\n";
        Bytes bytes = kPng;
        // Widened before multiplying, so a large size does not overflow int. Megabytes are
        // decimal: 3 gives 3,000,000 bytes. The filler is the question number, so neighbouring
        // pictures differ in content. The size must be at least 1, since 0 would cut away the PNG
        // itself.
        bytes.resize(static_cast<std::size_t>(megabytes_each) * 1000 * 1000, static_cast<std::uint8_t>(i));
        media.push_back({"media/picture" + n + ".png", std::move(bytes)});
    }
    // This identity is never written out, so open-copy has no identity file that fits copies made
    // from this package.
    const crypto::TeacherIdentity teacher = crypto::generate_identity(crypto::os_random());
    crypto::PackageOptions o;
    o.opening = crypto::Opening::none();
    o.kdf_params = crypto::kSmallestKdf;
    auto pkg = crypto::seal_package(teacher, format::parse_paper(text).paper, media, {}, o, crypto::os_random());
    if (!pkg) return 1;
    write(file, *pkg);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is dropped, so args[0] is the command and the sizes tested below count it
    // too.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "make") return make(args[1]);
    if (args.size() == 4 && args[0] == "open-copy") return open_copy(args[1], args[2], args[3]);
    if (args.size() == 4 && args[0] == "media-package")
        return media_package(args[1], std::stoi(args[2]), std::stoi(args[3]));
    std::cerr << "usage: kiv-player-fixtures make <folder> | open-copy <kivres> <kivid> <phrase> | "
                 "media-package <kivpack> <questions> <megabytes each>\n";
    // Wrong usage gives 2, a failed command 1 and success 0, so a calling script can tell them
    // apart.
    return 2;
}
