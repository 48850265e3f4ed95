// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rtfreader.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <string_view>

namespace {
// Groups nested deeper than this share the state of the deepest kept one.
constexpr qsizetype kMaxDepth = 128;
// Control words are at most 32 letters; a longer run of letters is no word we know.
constexpr int kMaxWordLength = 32;
// Parameters are clamped to this magnitude while they are read.
constexpr qint64 kMaxParameter = 1'000'000'000;

// Windows-1252 differs from Latin-1 only in 0x80–0x9F; the five unassigned bytes keep
// their Latin-1 meaning, as Windows decodes them.
constexpr char16_t kCP1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Where text() sends a group's characters: into the document, nowhere, or into the font or colour
// table being built.
enum class Destination { Text, Skip, FontTable, ColorTable };

// The properties in force inside one group. openGroup() copies the enclosing state and
// closeGroup() drops the copy, so the bold in {\b x} ends at the brace.
struct State
{
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Font size in half points, the unit of \fs: 24 is 12 points.
    int halfPoints = 24;
    int font = -1; // -1: the document's default font
    int color = 0; // 0: the automatic colour
    int unicodeSkip = 1;
    Qt::Alignment alignment = Qt::AlignLeft;

    // Decides whether text can join the pending run. Alignment is left out because it belongs to
    // the paragraph, and the destination and skip count do not affect how characters look.
    bool sameCharacters(const State &other) const
    {
        return bold == other.bold && italic == other.italic && underline == other.underline &&
               halfPoints == other.halfPoints && font == other.font && color == other.color;
    }
};

// Destinations whose text is not part of the document even without \*.
const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> names = {
        "info",         "stylesheet", "pict",
        "object",       "header",     "headerl",
        "headerr",      "headerf",    "footer",
        "footerl",      "footerr",    "footerf",
        "fldinst",      "listtable",  "listoverridetable",
        "revtbl",       "rsidtbl",    "generator",
        "xmlnstbl",     "themedata",  "colorschememapping",
        "latentstyles", "datastore",  "filetbl",
        "pgdsctbl",     "footnote",   "annotation",
        "author",       "operator",   "title",
        "subject",      "keywords",   "comment",
        "doccomm",      "bkmkstart",  "bkmkend",
        "template",     "nonshppict", "mmathPr",
    };
    return names;
}

// Control words that stand for one character.
const QHash<QByteArray, char16_t> &symbolWords()
{
    static const QHash<QByteArray, char16_t> symbols = {
        {"emdash", 0x2014},    {"endash", 0x2013},    {"bullet", 0x2022},  {"lquote", 0x2018},  {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002},
    };
    return symbols;
}

// Reads the RTF in one pass and writes through a text cursor. run() splits the input into braces,
// control sequences and plain bytes. Bytes that depend on the code page gather in m_bytes until
// flushBytes() decodes them; all characters then pass through text(), which picks the destination
// by the current group's state. Document text gathers in m_pending while its formatting stays the
// same, and flushText() inserts it as one run. Both buffers must be emptied in that order, bytes
// before text, before a paragraph ends.
class Reader final
{
public:
    // The reader keeps pointers into the array and does not copy it, so the array must outlive the
    // reader and stay unchanged.
    Reader(const QByteArray &rtf, QTextDocument *document)
        : m_p(rtf.constData()), m_end(rtf.constData() + rtf.size()), m_cursor(document)
    {
    }

    void run()
    {
        // One edit block: outside one, every insertion lays its paragraph out again,
        // which makes long paragraphs quadratic.
        m_cursor.beginEditBlock();
        while (m_p < m_end && !m_done) {
            const char c = *m_p++;
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                controlSequence();
                break;
            case '\r':
            case '\n':
                break; // line ends in the source are not text
            default:
                textByte(uchar(c));
                break;
            }
        }
        if (!m_done)
            finishParagraph(); // the document's group was never closed
        m_cursor.endEditBlock();
    }

private:
    // The reference is good only until a group opens or closes, since both change the list it
    // points into.
    State &state() { return m_stack.isEmpty() ? m_outside : m_stack.last(); }

    // ---- Groups

    void openGroup()
    {
        // Waiting bytes were read under the outer state, so they are decoded before the new
        // group's state takes over.
        flushBytes();
        m_skip = 0;
        // The first group starts from a fresh state; copying m_outside would make the whole
        // document skipped text.
        if (m_stack.isEmpty())
            m_stack.append(State());
        else if (m_stack.size() < kMaxDepth)
            m_stack.append(state());
        else
            ++m_overflow;
    }

    void closeGroup()
    {
        flushBytes();
        m_skip = 0;
        // Groups beyond the depth limit have no entry of their own, so their closing braces are
        // counted off first. Otherwise they would remove the states of outer groups.
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        // A stray closing brace outside any group changes nothing.
        if (m_stack.isEmpty())
            return;
        // Stores a font name whose entry lacks the final semicolon.
        if (state().destination == Destination::FontTable)
            commitFont();
        // The last paragraph is finished while the group's state is still on the stack, because
        // its alignment is read from there.
        if (m_stack.size() == 1) {
            finishParagraph();
            m_done = true; // the document's own group is closed: what follows is not RTF
        }
        m_stack.removeLast();
    }

    // ---- Tokens

    void controlSequence()
    {
        if (m_p >= m_end)
            return;
        const char c = *m_p;
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++m_p;
        // \'xx returns before the flush below, so neighbouring bytes stay together and a character
        // made of several bytes can be decoded whole.
        if (c == '\'') {
            hexByte();
            return;
        }
        flushBytes();
        if (consumeSkipped())
            return;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            text(QString(QLatin1Char(c)));
            break;
        case '~':
            text(QString(QChar(0x00A0)));
            break;
        case '_':
            text(QString(QChar(0x2011)));
            break;
        case '*':
            // \* marks a destination that a reader may ignore if it does not know it. Groups
            // opened inside copy the setting.
            state().destination = Destination::Skip;
            break;
        // A backslash right before a line end means the same as \par, unlike a bare line end.
        case '\r':
        case '\n':
            paragraph();
            break;
        default:
            break; // \- optional hyphen, \| \: and unknown symbols show nothing
        }
    }

    // Reads the letters, an optional signed number and one optional space, then acts on the word:
    // \fs28 followed by a space gives "fs" and 28.
    void controlWord()
    {
        QByteArray word;
        int letters = 0;
        while (m_p < m_end && isLetter(*m_p)) {
            if (letters++ < kMaxWordLength)
                word += *m_p;
            ++m_p;
        }
        // An overlong word is emptied instead of cut, so its first 32 letters cannot match a known
        // word. Its number is still consumed.
        if (letters > kMaxWordLength)
            word.clear();
        bool hasParameter = false;
        bool negative = false;
        qint64 parameter = 0;
        // A minus counts as a sign only when a digit follows; otherwise it remains as text.
        if (m_p < m_end && *m_p == '-' && m_p + 1 < m_end && isDigit(m_p[1])) {
            negative = true;
            ++m_p;
        }
        while (m_p < m_end && isDigit(*m_p)) {
            hasParameter = true;
            // The clamp at each digit keeps the next step within 64 bits and the final value
            // within an int, however many digits there are.
            parameter = std::min(parameter * 10 + (*m_p - '0'), kMaxParameter);
            ++m_p;
        }
        if (m_p < m_end && *m_p == ' ')
            ++m_p; // the delimiter belongs to the word
        const int value = int(negative ? -parameter : parameter);

        flushBytes();
        if (word == "bin") {
            // Binary data follows: its bytes are never read as RTF.
            m_p += std::min<qint64>(std::max(value, 0), m_end - m_p);
            return;
        }
        if (consumeSkipped())
            return;
        apply(word, hasParameter, value);
    }

    // Takes one or two hex digits: \'e9 gives the byte 0xE9. Without a digit nothing is added or
    // counted as skipped.
    void hexByte()
    {
        int byte = 0;
        int digits = 0;
        while (digits < 2 && m_p < m_end && hexValue(*m_p) >= 0) {
            byte = byte * 16 + hexValue(*m_p++);
            ++digits;
        }
        if (digits == 0)
            return;
        if (m_skip > 0) {
            flushBytes();
            --m_skip;
            return;
        }
        m_bytes += char(byte);
    }

    void textByte(uchar byte)
    {
        if (m_skip > 0) {
            flushBytes();
            --m_skip;
            return;
        }
        // Bytes from 0x80 up depend on the code page and wait for decoding together with \'xx
        // bytes.
        if (byte >= 0x80) {
            m_bytes += char(byte);
            return;
        }
        // Earlier bytes must reach the text before this character, or the order would change.
        flushBytes();
        if (byte == '\t')
            text(QStringLiteral("\t"));
        else if (byte >= 0x20 && byte != 0x7F)
            text(QString(QLatin1Char(char(byte))));
    }

    // The characters that follow \u stand in for it in older readers: skipped here.
    bool consumeSkipped()
    {
        if (m_skip <= 0)
            return false;
        --m_skip;
        return true;
    }

    // Carries out one control word on the current group's state. Words that match no branch are
    // ignored, so their group's text is still shown unless \* came before.
    void apply(const QByteArray &word, bool hasParameter, int value)
    {
        State &s = state();
        // A toggle without a number switches on, as in \b, and \b0 switches off.
        const bool on = !hasParameter || value != 0;
        if (word == "par" || word == "sect" || word == "page" || word == "row")
            paragraph();
        else if (word == "line")
            text(QString(QChar(QChar::LineSeparator)));
        else if (word == "tab" || word == "cell")
            text(QStringLiteral("\t"));
        else if (word == "pard")
            s.alignment = Qt::AlignLeft;
        else if (word == "ql")
            s.alignment = Qt::AlignLeft;
        else if (word == "qr")
            s.alignment = Qt::AlignRight;
        else if (word == "qc")
            s.alignment = Qt::AlignHCenter;
        else if (word == "qj")
            s.alignment = Qt::AlignJustify;
        else if (word == "plain") {
            // \plain resets the character properties only; the alignment is reset by \pard.
            s.bold = s.italic = s.underline = false;
            s.halfPoints = 24;
            s.font = -1;
            s.color = 0;
        } else if (word == "b")
            s.bold = on;
        else if (word == "i")
            s.italic = on;
        else if (word == "ul")
            s.underline = on;
        else if (word == "ulnone")
            s.underline = false;
        else if (word == "fs")
            s.halfPoints = hasParameter ? std::clamp(value, 2, 3276) : 24;
        else if (word == "f") {
            if (s.destination == Destination::FontTable) {
                // A new \f in the font table starts the next entry, so the name gathered so far is
                // stored under its old number first.
                commitFont();
                m_tableFont = value;
            } else
                s.font = value;
        } else if (word == "deff")
            m_defaultFont = value;
        else if (word == "cf")
            s.color = std::max(value, 0);
        else if (word == "red" || word == "green" || word == "blue")
            colorComponent(word, value);
        else if (word == "u") {
            const int unit = value < 0 ? value + 65536 : value;
            text(QString(QChar(char16_t(std::clamp(unit, 0, 0xFFFF)))));
            // Set after text(), so the fallback count applies to what follows and not to this
            // character.
            m_skip = s.unicodeSkip;
        } else if (word == "uc")
            s.unicodeSkip = std::clamp(value, 0, 16);
        else if (word == "ansicpg")
            setCodePage(value);
        else if (word == "mac")
            setCodePage(10000);
        else if (word == "pc")
            setCodePage(437);
        else if (word == "pca")
            setCodePage(850);
        else if (word == "fonttbl")
            s.destination = Destination::FontTable;
        else if (word == "colortbl")
            s.destination = Destination::ColorTable;
        else if (skippedDestinations().contains(word))
            s.destination = Destination::Skip;
        else if (const char16_t symbol = symbolWords().value(word))
            text(QString(QChar(symbol)));
    }

    // ---- Text and its destinations

    void text(const QString &characters)
    {
        State &s = state();
        switch (s.destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            for (const QChar c : characters) {
                if (c == QLatin1Char(';'))
                    commitFont();
                else
                    m_fontName += c;
            }
            return;
        case Destination::ColorTable:
            // Each semicolon closes one entry. In {\colortbl;\red255;} the first adds an invalid
            // colour at index 0, the automatic one, and the second adds red at index 1.
            if (characters.contains(QLatin1Char(';'))) {
                m_colors << (m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colorSet = false;
            }
            return;
        case Destination::Text:
            break;
        }
        const QString shown = withoutControls(characters);
        if (shown.isEmpty())
            return;
        // A change of formatting ends the run, and the old text goes in with the state it was read
        // under.
        if (!m_pending.isEmpty() && !m_pendingState.sameCharacters(s))
            flushText();
        if (m_pending.isEmpty())
            m_pendingState = s;
        m_pending += shown;
    }

    // Ends the paragraph with the alignment in force now, not the one at its start. The text goes
    // in first, so that it lands in the block being finished; the new block then starts with a
    // copy of this format until its own end sets it.
    void paragraph()
    {
        // Paragraph marks inside skipped groups and tables must not add blocks to the document.
        if (state().destination != Destination::Text)
            return;
        flushText();
        m_cursor.setBlockFormat(blockFormat());
        m_cursor.insertBlock();
    }

    // The last paragraph has no \par: it takes the properties in force at the end.
    void finishParagraph()
    {
        flushBytes();
        flushText();
        m_cursor.setBlockFormat(blockFormat());
    }

    // Decodes the waiting bytes as one piece and passes them to text(). It has to run before the
    // state or the decoder changes, since both decide what becomes of the bytes.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QByteArray bytes = std::exchange(m_bytes, {});
        if (m_decoder) {
            text(m_decoder->decode(bytes));
            return;
        }
        QString decoded;
        decoded.reserve(bytes.size());
        for (const char b : bytes) {
            const uchar byte = uchar(b);
            // Only 0x80 to 0x9F need the table: 0x93 takes entry 19, the opening quotation mark
            // U+201C. Other bytes equal their Unicode value.
            decoded += (byte >= 0x80 && byte < 0xA0) ? QChar(kCP1252High[byte - 0x80]) : QChar(char16_t(byte));
        }
        text(decoded);
    }

    // Control characters other than the tab are no text, however they were written.
    static QString withoutControls(QString characters)
    {
        characters.removeIf(
            [](QChar c) { return (c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F; });
        return characters;
    }

    void flushText()
    {
        if (m_pending.isEmpty())
            return;
        m_cursor.insertText(m_pending, charFormat(m_pendingState));
        m_pending.clear();
    }

    QTextCharFormat charFormat(const State &s) const
    {
        QTextCharFormat format;
        format.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(s.italic);
        format.setFontUnderline(s.underline);
        // Odd values give half sizes: 25 becomes 12.5 points.
        format.setFontPointSize(s.halfPoints / 2.0);
        // A number missing from the font table falls back to the \deff font. If that is missing
        // too, no family is set and the document's own font applies.
        const QString family = m_fonts.value(s.font, m_fonts.value(m_defaultFont));
        if (!family.isEmpty())
            format.setFontFamilies(QStringList{family});
        // Index 0, an index past the table and an entry without components all leave the text in
        // the default colour.
        if (s.color > 0 && s.color < m_colors.size() && m_colors.at(s.color).isValid())
            format.setForeground(m_colors.at(s.color));
        return format;
    }

    QTextBlockFormat blockFormat()
    {
        // Starts from the block's present format, so that only the alignment changes.
        QTextBlockFormat format = m_cursor.blockFormat();
        format.setAlignment(state().alignment);
        return format;
    }

    // Stores the gathered name under the current table number. For {\f0 Arial;} the semicolon
    // stores it, and the call at the closing brace finds an empty name and does nothing.
    void commitFont()
    {
        const QString name = std::exchange(m_fontName, {}).trimmed();
        if (m_tableFont >= 0 && !name.isEmpty())
            m_fonts.insert(m_tableFont, name);
    }

    void colorComponent(const QByteArray &which, int value)
    {
        const int component = std::clamp(value, 0, 255);
        (which == "red" ? m_red : which == "green" ? m_green : m_blue) = component;
        m_colorSet = true;
    }

    // Chooses the decoder for the bytes that follow; those already waiting are decoded with the
    // old one first.
    void setCodePage(int codePage)
    {
        flushBytes();
        m_decoder.reset();
        if (codePage == 1252)
            return;
        // Tries the "windows-" name and then the "CP" name, so 437 is looked up as windows-437 and
        // then as CP437.
        const QByteArray name = codePage == 10000 ? QByteArray("macintosh") : "windows-" + QByteArray::number(codePage);
        auto decoder = std::make_unique<QStringDecoder>(name.constData());
        if (!decoder->isValid())
            decoder = std::make_unique<QStringDecoder>(("CP" + QByteArray::number(codePage)).constData());
        if (decoder->isValid())
            m_decoder = std::move(decoder); // else Windows-1252, the usual page
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c)
    {
        constexpr std::string_view digits = "0123456789abcdefABCDEF";
        const size_t at = digits.find(c);
        // Capital letters start at position 16 of the digit string, so taking off 6 turns A into
        // 10, the same as a.
        return at == std::string_view::npos ? -1 : int(at < 16 ? at : at - 6);
    }

    const char *m_p;
    const char *m_end;
    QTextCursor m_cursor;
    bool m_done = false;

    QList<State> m_stack;
    State m_outside{Destination::Skip}; // bytes outside the document's group are not text
    // Open groups beyond kMaxDepth, which have no entry in m_stack.
    int m_overflow = 0;
    int m_skip = 0;

    QByteArray m_bytes;                        // code-page bytes waiting to be decoded together
    std::unique_ptr<QStringDecoder> m_decoder; // null: Windows-1252

    // Document text not yet inserted, all of it with the formatting in m_pendingState.
    QString m_pending;
    State m_pendingState;

    QHash<int, QString> m_fonts;
    int m_defaultFont = -1;
    // The number of the font table entry being read; names seen while it is negative are dropped.
    int m_tableFont = -1;
    QString m_fontName;

    // Indexed by the number in \cf.
    QList<QColor> m_colors;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colorSet = false;
};
} // namespace

// Replaces the document's content with the RTF text. The document is cleared before the header
// test, so it ends up empty when the data is refused.
bool readRTF(const QByteArray &rtf, QTextDocument *document)
{
    if (!document)
        return false;
    document->clear();
    // Leading white space is tolerated here, and the reader drops it too because it lies outside
    // the document's group.
    if (!rtf.trimmed().startsWith("{\\rtf"))
        return false;
    const bool undo = document->isUndoRedoEnabled();
    // Loading is kept out of the undo history. Switching undo off also discards earlier steps, and
    // the caller's setting returns once the reader has closed its edit block.
    document->setUndoRedoEnabled(false);
    Reader(rtf, document).run();
    document->setUndoRedoEnabled(undo);
    return true;
}
