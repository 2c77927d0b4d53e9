#include "xml_tree.hpp"

#include <gtest/gtest.h>

#include "byte_runs.hpp"
#include "util.hpp"

#include <string>
#include <vector>

#include "kiv/convert/export.hpp"
#include "kiv/edit/draft.hpp"

namespace kiv::convert::detail {
namespace {

// The tree as one line: each element with its attributes and, in brackets,
// its children; texts as T(...) and CDATA as D(...).
void shape_of(const XmlNode& node, std::string& out) {
    for (XmlNode c = node.first_child(); c; c = c.next_sibling()) {
        EXPECT_TRUE(c.parent() == node);
        switch (c.kind()) {
            case XmlKind::Element:
                out += "<" + std::string(c.name());
                for (const XmlAttribute& a : c.attributes())
                    out += " " + std::string(a.name) + "=" + std::string(a.value);
                out += ">[";
                shape_of(c, out);
                out += "]";
                break;
            case XmlKind::Text: out += "T(" + std::string(c.value()) + ")"; break;
            case XmlKind::Data: out += "D(" + std::string(c.value()) + ")"; break;
            default: out += "?"; break;
        }
    }
}

std::string shape(const XmlTree& tree) {
    std::string out;
    shape_of(tree.document(), out);
    return out;
}

// The short scan takes the files Moodle writes and must build the very tree
// pugixml builds of them.
TEST(XmlTree, TheScanBuildsPugixmlsTree) {
    std::string deep;
    for (int i = 0; i < 2000; ++i) deep += "<d>";
    deep += "x";
    for (int i = 0; i < 2000; ++i) deep += "</d>";
    const std::string cases[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n  <question type=\"multichoice\">\n"
        "    <name>\n      <text>q0</text>\n    </name>\n    <idnumber></idnumber>\n  </question>\n</quiz>\n",
        "<quiz><text><![CDATA[<p>a &amp; b</p>]]></text></quiz>",
        "<quiz><text>a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;</text></quiz>",
        "<q><t>  a <![CDATA[b]]> c  </t><t><![CDATA[x]]>\n <![CDATA[y]]></t></q>",
        "<q>\n <t> x </t>\n\t</q>",
        "<q a = 'x' b=\"y\" c='say \"hi\"'/>",
        "<q><e/><f a=\"1\" /><g\n/></q>",
        "<!-- c --><q><!-- in --><t>a<!-- mid - -- -->b</t></q><!-- after -->\n",
        "<m:quiz xmlns:m=\"u\"><m:text>x</m:text></m:quiz>",
        "<q a=\"1\" a=\"2\"/>",
        "<q>\u00E9\xFF a > b ]]&gt;</q>",
        "<q><t>\f</t><t>\v</t></q>",
        "<q></q>",
        "<q><t></t><t ></t></q>",
        "<?xml version=\"1.0\"?><q-1.b_c/>",
        "<q a=\"\"\tb='>'><t>&amp;lt; &amp;amp;</t></q >",
        "<q><t>x</t\n></q>",
        "<q><t><![CDATA[a]b]]c]]]>]]></t><t><![CDATA[]]]></t><t><![CDATA[x]]]]></t></q>",
        "<q a=\"it's\" b='x\"y' c=\"a\\b\" d=\"" + std::string(30, 'v') + "\"/>",
        "<q><t>" + std::string(40, 'x') + "&amp;" + std::string(40, 'y') + "</t><t>" + std::string(33, 'z') + "</t></q>",
        deep,
    };
    for (const std::string& xml : cases) {
        XmlTree scanned, parsed;
        ASSERT_TRUE(scanned.scan(xml)) << xml;
        ASSERT_FALSE(parsed.read_with_pugixml(xml)) << xml;
        EXPECT_EQ(shape(scanned), shape(parsed)) << xml;
        EXPECT_EQ(scanned.entries().size(), parsed.entries().size()) << xml;
    }
    XmlTree tree;
    ASSERT_FALSE(tree.read("<q><t a=\"1\">x</t></q>"));
    EXPECT_EQ(shape(tree), "<q>[<t a=1>[T(x)]]");
    EXPECT_EQ(tree.document_element().name(), "q");
}

// What this program's own export writes is in the plain form: an exported
// bank read back never pays for the longer road.
TEST(XmlTree, TheExportIsScanned) {
    edit::Draft draft;
    draft.paper.title = "A & B <c>";
    draft.paper.themes = {format::Theme{"t1", "First \"one\"", "Chapter 1", ""}};
    format::Question q;
    q.id = "q1";
    q.theme_id = "t1";
    q.blocks = {format::TextBlock{"Pick *one* & $x < 2$"}, format::CodeBlock{"c", {2}, "int a;\nb < c;"},
                format::MediaBlock{"media/cat.png", "A \"cat\"", format::MediaKind::Image}};
    q.options = {{"q1-o1", "one", "Yes, **really**.", true}, {"q1-o2", "two ]]> three", "", false}};
    q.rule = "The rule";
    q.review = "See *p. 3*";
    draft.paper.questions = {q};
    draft.media["media/cat.png"] = {'M', 'a', 'n'};
    const std::string xml = convert::write_moodle_xml(draft, {}).xml;
    XmlTree scanned, parsed;
    ASSERT_TRUE(scanned.scan(xml)) << xml;
    ASSERT_FALSE(parsed.read_with_pugixml(xml));
    EXPECT_EQ(shape(scanned), shape(parsed));
}

// Anything outside the plain form goes to pugixml, which reads it or says why
// it cannot; a refusal leaves nothing of the scan behind.
TEST(XmlTree, OtherFilesGoToPugixml) {
    struct Case {
        std::string xml;
        bool well_formed;
    };
    const Case cases[] = {
        {"<!DOCTYPE q [<!ENTITY e \"x\">]><q>&e;</q>", true},
        {"<q>&#65;&#x42;</q>", true},
        {"<q>&nbsp;</q>", true},
        {"<q>a\r\nb\rc</q>", true},
        {"<q a=\"&amp;\"/>", true},
        {"<q a=\"x\ny\"/>", true},
        {"<q a=\"x\ty\"/>", true},
        {"<q><?pi x?></q>", true},
        {"<q><![CDATA[]]></q>", true},
        {"x<q/>", true},
        {"<q/>y", true},
        {"<a/><b/>", true},
        {std::string("<q>a\0b</q>", 10), false},
        {"<\u00E9/>", true},
        {"<q>", false},
        {"<q></r>", false},
        {"<q></qq>", false},
        {"<q a=1/>", false},
        {"</q>", false},
        {"<q><!-- open </q>", false},
        {"", false},
        {"<q a=\"1\"b=\"2\"/>", false},
        {"<q a=\"1/>", false},
        {"<q><![CDATA[x</q>", false},
        {"<q><![CDATA[x]]</q>", false},
        {"<q><![CDATA[x]></q>", false},
        // A carriage return or a NUL wherever the scan would look, or would
        // step over unread, sends the file to pugixml.
        {"<?xml version=\"1.0\"\r?><q/>", true},
        {"<q><!-- a\rb --></q>", true},
        {"<q><![CDATA[a\rb]]></q>", true},
        {"<q><![CDATA[x]\r]]></q>", true},
        {"<q a=\"x\ry\"/>", true},
        {"<q>" + std::string(20, 'a') + " &amp; b\r</q>", true},
        {"<q>\r</q>", true},
        {"<q>\n\r<t/></q>", true},
        {"<q></q\r>", true},
        {"<q\r/>", true},
        {"<q/>\r", true},
        {"<q/><!-- \r -->", true},
        {std::string("<q><![CDATA[a\0b]]></q>", 22), false},
        {std::string("<q a=\"\0\"/>", 10), false},
        {std::string("<q>a &amp;\0</q>", 15), false},
        {std::string("<q><!--\0--></q>", 15), false},
        {std::string("<q/>\0", 5), true},
        {"<q a='x\ny'/>", true},
        {"<q a='&amp;'/>", true},
        {"<q a=\"" + std::string(20, 'v') + "\t\"/>", true},
        {"<q a=\"" + std::string(20, 'v') + "</q>", false},
        {"<q>" + std::string(20, 't') + "&#65;" + std::string(20, 't') + "</q>", true},
    };
    for (const Case& c : cases) {
        XmlTree tree;
        EXPECT_FALSE(tree.scan(c.xml)) << c.xml;
        EXPECT_TRUE(tree.entries().empty() && tree.attribute_list().empty()) << c.xml;
        XmlTree parsed;
        const auto error = parsed.read_with_pugixml(c.xml);
        EXPECT_EQ(!error, c.well_formed) << c.xml;
        const auto read = tree.read(c.xml);
        EXPECT_EQ(read, error) << c.xml;
        if (!error) {
            EXPECT_EQ(shape(tree), shape(parsed)) << c.xml;
        }
    }
}

// The scan reads names and texts a word of eight bytes at a time: names and
// texts of every length around those words, closing tags that differ from
// their opening at each byte, and files that end right after a close, are
// read as pugixml reads them or refused as it refuses them.
TEST(XmlTree, WordsOfEightBytesAtEveryLength) {
    for (std::size_t length = 1; length <= 17; ++length) {
        std::string name;
        for (std::size_t i = 0; i < length; ++i) name += static_cast<char>('a' + i % 26);
        for (std::size_t words = 0; words <= 20; ++words) {
            const std::string text = std::string(words, 'x') + (words % 3 == 1 ? " &amp; y" : "");
            for (const std::string& xml : {"<r><" + name + ">" + text + "</" + name + "></r>",
                                           "<" + name + ">" + text + "</" + name + ">"}) {
                XmlTree scanned, parsed;
                ASSERT_TRUE(scanned.scan(xml)) << xml;
                ASSERT_FALSE(parsed.read_with_pugixml(xml)) << xml;
                EXPECT_EQ(shape(scanned), shape(parsed)) << xml;
            }
        }
        std::vector<std::string> wrong = {name.substr(0, length - 1), name + "z"};
        for (std::size_t at = 0; at < length; ++at) {
            std::string other = name;
            other[at] = '_';
            wrong.push_back(other);
        }
        for (const std::string& close : wrong) {
            for (const std::string& xml : {"<r><" + name + ">t</" + close + "></r>", "<" + name + ">t</" + close + ">"}) {
                XmlTree scanned, parsed;
                EXPECT_FALSE(scanned.scan(xml)) << xml;
                EXPECT_TRUE(parsed.read_with_pugixml(xml).has_value()) << xml;
            }
        }
    }
}

// The search for the first of a few bytes, sixteen at a time where it can,
// answers what a byte-wise loop answers at every start, length and place of
// the byte sought, with bytes that differ from it by one bit all around and
// the byte sought just past the end of the run.
TEST(XmlTree, TheSearchForAByteMatchesTheLoopAtEveryLengthAndAlignment) {
    const auto loop = [](const char* p, const char* end, std::string_view set) {
        while (p < end && set.find(*p) == std::string_view::npos) ++p;
        return p;
    };
    const auto search = [](const char* p, const char* end, std::size_t which) {
        return which == 0 ? find_first_of<'<', '&'>(p, end) : find_first_of<'"', '&', '<', '\t', '\n'>(p, end);
    };
    const std::string_view sets[] = {"<&", "\"&<\t\n"};
    for (std::size_t which = 0; which < 2; ++which) {
        const std::string_view set = sets[which];
        for (const char sought : set) {
            for (const char near : {static_cast<char>(sought ^ 0x01), static_cast<char>(sought ^ 0x80), 'x'}) {
                std::string buffer(96, near);
                for (std::size_t start = 0; start < 17; ++start) {
                    for (std::size_t length = 0; length <= 64; ++length) {
                        const char* const p = buffer.data() + start;
                        const char* const end = p + length;
                        // None in the run, then the byte at each place and just past the end.
                        for (std::size_t at = 0; at <= length + 1; ++at) {
                            std::string b = buffer;
                            if (at <= length) b[start + at] = sought;
                            const char* const q = b.data() + start;
                            const char* const e = q + length;
                            ASSERT_EQ(search(q, e, which) - q, loop(q, e, set) - q)
                                << "set " << which << " start " << start << " length " << length << " at " << at;
                        }
                        ASSERT_EQ(search(p, end, which), end);
                    }
                }
            }
        }
    }
}

// Whether a short text holds a byte, looked at a word at a time, answers
// what a search answers at every length, start and place of the byte, with
// the byte sought just outside the text on either side.
TEST(XmlTree, AWordWiseLookForAByteMatchesTheSearch) {
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t start = 1; start <= 9; ++start) {
            for (std::size_t at = 0; at <= length + 1; ++at) {
                std::string buffer(64, 'a');
                buffer[start - 1] = ':';
                buffer[start + length] = ':';
                if (at < length) buffer[start + at] = ':';
                if (at == length) buffer[start + (length ? length - 1 : 0)] = static_cast<char>(':' ^ 0x80);
                const std::string_view text(buffer.data() + start, length);
                ASSERT_EQ(holds_byte(text, ':'), text.find(':') != std::string_view::npos)
                    << "length " << length << " start " << start << " at " << at;
            }
        }
    }
}

// Read a child of the root at a time, each child is the very subtree the
// whole tree holds, and the tree keeps no more than the document, the root
// and the texts after its last child.
TEST(XmlTree, TheScanByChildSeesTheChildrenOfTheWholeTree) {
    const std::string cases[] = {
        "<?xml version=\"1.0\"?>\n<quiz a=\"1\">\n  <q n=\"1\"><t>x &amp; y</t></q>\n  <q/>\n"
        "  <!-- c --><q n=\"3\"><t><![CDATA[<p>z</p>]]></t><u/></q>\n</quiz>\n",
        "<quiz>loose text<q>1</q>more &lt; text<r><s><t>deep</t></s></r>tail</quiz>",
        "<quiz/>",
        "<quiz></quiz>",
        "<m:quiz xmlns:m=\"u\"><m:q>a</m:q></m:quiz>",
    };
    for (const std::string& xml : cases) {
        XmlTree whole;
        ASSERT_TRUE(whole.scan(xml)) << xml;
        std::vector<std::string> expected;
        for (XmlNode c = whole.document_element().first_child(); c; c = c.next_sibling()) {
            if (!c.is_element()) continue;
            std::string piece;
            shape_of(c, piece);
            expected.push_back(std::string(c.name()) + piece);
        }
        XmlTree tree;
        std::vector<std::string> seen;
        ASSERT_TRUE(tree.scan_by_child(xml, [&](XmlNode child) {
            EXPECT_TRUE(child.parent() == tree.document_element()) << xml;
            std::string piece;
            shape_of(child, piece);
            seen.push_back(std::string(child.name()) + piece);
        })) << xml;
        EXPECT_EQ(seen, expected) << xml;
        // Only texts after the last child stay beside the document and the root.
        ASSERT_GE(tree.entries().size(), 2u) << xml;
        for (std::size_t i = 2; i < tree.entries().size(); ++i)
            EXPECT_EQ(tree.entries()[i].kind, XmlKind::Text) << xml;
        EXPECT_EQ(tree.document_element().name(), whole.document_element().name()) << xml;
        EXPECT_EQ(tree.document_element().attributes().size(), whole.document_element().attributes().size()) << xml;
    }
    // A file refused part way through leaves nothing behind.
    for (const std::string xml : {"<quiz><q>1</q><q>&nbsp;</q></quiz>", "<quiz><q>1</q><q>2</q>", "<quiz><q/></quiz><x/>"}) {
        XmlTree tree;
        int seen = 0;
        EXPECT_FALSE(tree.scan_by_child(xml, [&](XmlNode) { ++seen; })) << xml;
        EXPECT_GE(seen, 1) << xml;
        EXPECT_TRUE(tree.entries().empty() && tree.attribute_list().empty()) << xml;
    }
}

}  // namespace
}  // namespace kiv::convert::detail
