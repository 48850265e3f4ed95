// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "propertylist.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringView>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Turns QVariant trees into XML property lists and back, and brings values into the types that
// reading yields. Writing, inspecting and normalizing sort a value through kindOf first, so they
// agree on what is supported, and they keep the same nesting limit as the reader. Writer appends
// to a caller's byte array and returns false at an unsupported value, leaving partial output for
// its caller to drop. Reader walks the XML tokens with an explicit stack of open containers. The
// dictionary helpers produce pieces which, joined in order, make a document with a top-level
// dictionary.
enum class Kind { Unsupported, String, Integer, Real, Bool, Date, Data, List, StringList, Map, Hash };

// Dates are written with a four-digit year, so only years 1 to 9999 (UTC) survive.
// Compared as instants: breaking every date into its calendar parts made checking a
// dictionary of many dates costly.
bool dateIsWritable(const QDateTime &date)
{
    constexpr qint64 kFirst = -62135596800000; // 0001-01-01T00:00:00Z
    constexpr qint64 kLast = 253402300799999;  // 9999-12-31T23:59:59.999Z
    // An invalid date has no instant to compare, so it is turned away before the conversion.
    if (!date.isValid())
        return false;
    const qint64 instant = date.toMSecsSinceEpoch();
    return instant >= kFirst && instant <= kLast;
}

Kind kindOf(const QVariant &value)
{
    // The stored type alone decides and no conversion is tried, so an invalid QVariant or a type
    // not listed ends up unsupported.
    switch (value.typeId()) {
    case QMetaType::QString:
        return Kind::String;
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Kind::Integer;
    // The limit is 9223372036854775807. One more becomes a real, written as 9.223372036854776e+18,
    // so large values keep their size but not all their digits.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Beyond qint64 the reader could not give the value back as an integer.
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()) ? Kind::Integer : Kind::Real;
    case QMetaType::Float:
    case QMetaType::Double:
        return Kind::Real;
    case QMetaType::QDateTime:
        // A date out of range is not clipped: it counts as unsupported and fails the whole value
        // that contains it.
        return dateIsWritable(value.toDateTime()) ? Kind::Date : Kind::Unsupported;
    case QMetaType::QByteArray:
        return Kind::Data;
    case QMetaType::QVariantList:
        return Kind::List;
    case QMetaType::QStringList:
        return Kind::StringList;
    case QMetaType::QVariantMap:
        return Kind::Map;
    case QMetaType::QVariantHash:
        return Kind::Hash;
    default:
        return Kind::Unsupported;
    }
}

bool isXmlCharacterIllegal(char16_t c)
{
    // Surrogates pass here, because judging one takes a look at its neighbour; xmlSafeText does
    // that.
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

// The text with every code unit XML 1.0 cannot carry replaced by U+FFFD. Most texts
// are clean and come back shared, without a copy.
QString xmlSafeText(const QString &text)
{
    const qsizetype size = text.size();
    QString result;
    // Stays false until the first bad unit. Only then is the clean part before it copied, in one
    // go, and from there on each unit is appended.
    bool copying = false;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        bool bad = isXmlCharacterIllegal(c.unicode());
        bool pair = false;
        if (c.isHighSurrogate()) {
            // A high surrogate is good only with a low one right behind it; the two are then
            // copied and stepped over together.
            pair = i + 1 < size && text.at(i + 1).isLowSurrogate();
            bad = !pair;
        } else if (c.isLowSurrogate()) {
            // The second half of a proper pair is skipped at the end of the loop, so a low
            // surrogate met here stands alone.
            bad = true;
        }
        if (bad && !copying) {
            // One unit replaces one unit, so the result is exactly as long as the text: "a",
            // U+0001, "b" becomes "a", U+FFFD, "b".
            result.reserve(size);
            result.append(QStringView(text).left(i));
            copying = true;
        }
        if (copying) {
            if (bad)
                result.append(QChar(QChar::ReplacementCharacter));
            else if (pair)
                result.append(QStringView(text).mid(i, 2));
            else
                result.append(c);
        }
        if (pair)
            ++i;
    }
    return copying ? result : text;
}

QString realText(double value)
{
    // These spellings for values without digits are among those parseReal accepts, so they survive
    // a round trip.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+infinity") : QStringLiteral("-infinity");
    // The fewest digits that still read back as the same double: 0.1 is written "0.1", not with 17
    // digits.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Refers to the variant's own storage, so no container is copied. The cast checks nothing: the
// caller must have made sure that T is the stored type, and must not use the reference once the
// variant changes or goes away.
template <typename T> const T &contained(const QVariant &value) { return *static_cast<const T *>(value.constData()); }

// Writes the layout QXmlStreamWriter gives with auto-formatting and a tab per level
// (files written before stay byte for byte the same), directly as UTF-8: every start
// tag on a line of its own, text elements on one line, a container's end tag on a
// line of its own unless it is empty ("<array/>"). Text escapes <, >, & and ", and a
// carriage return as "&#13;" (XML would read a raw one back as a line feed).
class Writer final
{
public:
    // Keeps a reference, so the byte array must outlive the writer; what it already holds stays in
    // front.
    explicit Writer(QByteArray *out) : m_out(*out) {}

    // Ends without a newline because startLine puts one before each element; the epilogue starts
    // with its own for the same reason.
    static constexpr char kPrologue[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                        "<plist version=\"1.0\">";
    static constexpr char kEpilogue[] = "\n</plist>\n";

    bool writeDocument(const QVariant &value)
    {
        m_out += kPrologue;
        // Depth 0 puts the root value at level 1, one tab in from <plist>.
        if (!writeValue(value, 0))
            return false;
        m_out += kEpilogue;
        return true;
    }

    // One key and its value as they stand in a top-level dictionary.
    bool writeTopLevelEntry(const QString &key, const QVariant &value)
    {
        // The key of a root dictionary's entry stands at level 2, and depth 1 puts its value on
        // that level too, just as writeMap does for the root.
        writeTextElement(2, "key", key);
        return writeValue(value, 1);
    }

    // What writeTopLevelEntry writes of a non-empty container before its elements, and after.
    void writeTopLevelContainerHead(const QString &key, bool dictionary)
    {
        writeTextElement(2, "key", key);
        startLine(2);
        // The tag is opened even if no elements follow, whereas writeValue gives "<dict/>" for an
        // empty dictionary. Hence the container must not be empty if the bytes are to match.
        m_out += dictionary ? "<dict>" : "<array>";
    }
    void writeTopLevelContainerTail(bool dictionary)
    {
        startLine(2);
        m_out += dictionary ? "</dict>" : "</array>";
    }

    // Its elements, as writeList and writeMap write them at that level.
    bool writeTopLevelContainerElements(const QVariant &container)
    {
        // The depth writeValue passes on for a container at level 2, so the elements land at level
        // 3.
        constexpr int depth = 2;
        // Just these two types are taken, since contained needs the exact stored type. A
        // QStringList or QVariantHash gives false here, although writeValue accepts both;
        // propertyListValue turns them into the types wanted.
        if (container.typeId() == QMetaType::QVariantList) {
            for (const QVariant &element : contained<QVariantList>(container))
                if (!writeValue(element, depth))
                    return false;
            return true;
        }
        if (container.typeId() != QMetaType::QVariantMap)
            return false;
        const QVariantMap &map = contained<QVariantMap>(container);
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            writeTextElement(depth + 1, "key", it.key());
            if (!writeValue(it.value(), depth))
                return false;
        }
        return true;
    }

private:
    // Grows the output ahead, doubling: appends then never reallocate on their own.
    void room(qsizetype bytes)
    {
        // With 8000 of 8192 bytes used, room(500) reserves the larger of 16384 and 12596. The
        // second figure wins while the buffer is small or when one text outweighs the doubling.
        if (m_out.capacity() - m_out.size() < bytes)
            m_out.reserve(std::max(m_out.capacity() * 2, m_out.size() + bytes + 4096));
    }

    void startLine(int level)
    {
        // Besides the newline and tabs, 64 bytes cover a short element that follows: an integer
        // takes at most 9 + 20 + 10 bytes with its tags.
        room(level + 64);
        m_out += '\n';
        m_out.append(level, '\t');
    }

    void appendEscaped(QStringView text)
    {
        // Start of the run not yet written. For "a<b" the loop writes "a" and "&lt;" and moves
        // this to 2; the line after the loop writes "b". Runs are cut only at ASCII characters, so
        // no surrogate pair is split by the conversion.
        qsizetype plain = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char *entity = nullptr;
            switch (text[i].unicode()) {
            case u'<':
                entity = "&lt;";
                break;
            case u'>':
                entity = "&gt;";
                break;
            case u'&':
                entity = "&amp;";
                break;
            case u'"':
                entity = "&quot;";
                break;
            case u'\r':
                entity = "&#13;";
                break;
            default:
                // Goes on with the for loop, past the flush below, so ordinary characters just
                // lengthen the run.
                continue;
            }
            m_out += text.mid(plain, i - plain).toUtf8();
            m_out += entity;
            plain = i + 1;
        }
        m_out += text.mid(plain).toUtf8();
    }

    // Plain ASCII with nothing to escape, as most names and keys are, goes straight in;
    // false, with nothing added, for a text that needs more care.
    bool appendPlainAscii(QStringView text)
    {
        const qsizetype at = m_out.size();
        // Sized for one byte per character, which holds as long as the text is ASCII; the loop
        // then fills the bytes through a plain pointer.
        m_out.resize(at + text.size()); // within the room made for it
        char *out = m_out.data() + at;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // Tabs, newlines and U+007F are refused as well. They need no entity and come out
            // unchanged from appendEscaped; the refusal just keeps this test short.
            if (u < 0x20 || u >= 0x7f || u == u'<' || u == u'>' || u == u'&' || u == u'"') {
                // Takes back the characters already copied, so the caller can write the text from
                // its start.
                m_out.truncate(at);
                return false;
            }
            *out++ = char(u);
        }
        return true;
    }

    void writeTextElement(int level, const char *name, const QString &text)
    {
        // A UTF-16 unit takes at most three bytes in UTF-8; a surrogate pair takes four for its
        // two units.
        room(text.size() * 3 + 64); // as UTF-8; entities, rare, may still grow it
        startLine(level);
        m_out += '<';
        m_out += name;
        m_out += '>';
        if (!appendPlainAscii(text))
            appendEscaped(xmlSafeText(text));
        m_out += "</";
        m_out += name;
        m_out += '>';
    }

    void writeEmptyElement(int level, const char *name)
    {
        startLine(level);
        m_out += '<';
        m_out += name;
        m_out += "/>";
    }

    bool writeList(const QVariantList &list, int depth)
    {
        if (list.isEmpty()) {
            writeEmptyElement(depth, "array");
            return true;
        }
        startLine(depth);
        m_out += "<array>";
        for (const QVariant &element : list) {
            // Stops at the first value that cannot be written. The open tags stay in the output,
            // so a false result means that the output is no longer usable.
            if (!writeValue(element, depth))
                return false;
        }
        startLine(depth);
        m_out += "</array>";
        return true;
    }

    template <typename Map> bool writeMap(const Map &map, int depth)
    {
        if (map.isEmpty()) {
            writeEmptyElement(depth, "dict");
            return true;
        }
        startLine(depth);
        m_out += "<dict>";
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // The key and its value share a level: writeValue adds the same 1 to the depth it is
            // given.
            writeTextElement(depth + 1, "key", it.key());
            if (!writeValue(it.value(), depth))
                return false;
        }
        startLine(depth);
        m_out += "</dict>";
        return true;
    }

    // The value as an element at level depth + 1.
    bool writeValue(const QVariant &value, int depth)
    {
        const int level = depth + 1;
        switch (kindOf(value)) {
        case Kind::Unsupported:
            return false;
        case Kind::String:
            writeTextElement(level, "string", value.toString());
            return true;
        case Kind::Integer:
            startLine(level);
            m_out += "<integer>";
            // kindOf has already sent unsigned values beyond qint64 to Real, so this conversion
            // cannot overflow.
            m_out += QByteArray::number(value.toLongLong());
            m_out += "</integer>";
            return true;
        case Kind::Real:
            writeTextElement(level, "real", realText(value.toDouble()));
            return true;
        case Kind::Bool:
            writeEmptyElement(level, value.toBool() ? "true" : "false");
            return true;
        case Kind::Date:
            startLine(level);
            m_out += "<date>";
            appendDate(value.toDateTime().toMSecsSinceEpoch());
            m_out += "</date>";
            return true;
        case Kind::Data:
            startLine(level);
            m_out += "<data>";
            m_out += value.toByteArray().toBase64();
            m_out += "</data>";
            return true;
        case Kind::List:
        case Kind::StringList:
            // Lets kPropertyListMaxDepth containers nest and no more: with a limit of 2, depths 0
            // and 1 pass and 2 fails. An empty container at the limit fails too.
            return depth < kPropertyListMaxDepth && writeList(value.toList(), level);
        case Kind::Map:
        case Kind::Hash:
            // toMap sorts a hash by key, so equal contents give equal bytes whatever order the
            // hash iterates in.
            return depth < kPropertyListMaxDepth && writeMap(value.toMap(), level);
        }
        return false;
    }

    // "yyyy-MM-ddTHH:mm:ssZ" in UTC, the fraction of a second dropped, worked out from
    // the instant alone (no time-zone rules take part; years 1 to 9999 only reach here).
    void appendDate(qint64 msecs)
    {
        // C++ division rounds toward zero, which is wrong before 1970. Here -1 ms gives second -1
        // and day -1, so the time comes out as 23:59:59 on 1969-12-31.
        auto floorDivide = [](qint64 a, qint64 b) { return a / b - (a % b < 0 ? 1 : 0); };
        const qint64 seconds = floorDivide(msecs, 1000);
        const qint64 days = floorDivide(seconds, 86400);
        // Always 0 to 86399, also for negative seconds, because the days were rounded down.
        const qint64 ofDay = seconds - days * 86400;
        // Days to civil date, proleptic Gregorian (H. Hinnant's algorithm).
        const qint64 z = days + 719468;
        // Days now count from 1 March of year 0, which puts a leap day at the very end of its
        // year; 146097 days make a cycle of 400 years.
        const qint64 era = floorDivide(z, 146097);
        const qint64 dayOfEra = z - era * 146097;
        // Takes the leap days out so that 365 divides evenly into years 0 to 399. For 2000-02-29,
        // day 11016, z is 730484, the era 4 and the day of era 146096, which gives year 399.
        const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        // Months count from March as 0. Day of year 365 in the example gives index 11, then day
        // 365 - 337 + 1 = 29 and month 2.
        const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
        const int day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
        const int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
        // January and February belong to the March-based year before, hence the 1 added: 399 +
        // 1600 + 1 = 2000.
        const int year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
        char text[] = "yyyy-MM-ddTHH:mm:ssZ";
        // Fills from the right and pads with zeros, so year 987 becomes "0987". The separators of
        // the template are never touched.
        auto digits = [&](int at, int value, int count) {
            for (int i = count - 1; i >= 0; --i, value /= 10)
                text[at + i] = char('0' + value % 10);
        };
        digits(0, year, 4);
        digits(5, month, 2);
        digits(8, day, 2);
        // Second 3661 of the day gives 1, 1 and 1, written 01:01:01.
        digits(11, int(ofDay / 3600), 2);
        digits(14, int(ofDay / 60 % 60), 2);
        digits(17, int(ofDay % 60), 2);
        m_out += text;
    }

    QByteArray &m_out;
};

// What inspect and normalize report. Unchanged means the value already has the types a read would
// give, Changed that it needs or got a conversion, Unsupported that it cannot be written at all.
enum class Normal { Unsupported, Unchanged, Changed };

// Whether the value is already in the reader's types, without copying anything: the
// common case, and the one that must stay cheap for large lists and dictionaries.
Normal inspect(const QVariant &value, int depth)
{
    switch (kindOf(value)) {
    case Kind::Unsupported:
        return Normal::Unsupported;
    case Kind::String:
    case Kind::Bool:
    case Kind::Date:
    case Kind::Data:
        return Normal::Unchanged;
    case Kind::Integer:
        // The reader yields qint64 for integers, so an int of 5 counts as changed although its
        // number stays the same.
        return value.typeId() == QMetaType::LongLong ? Normal::Unchanged : Normal::Changed;
    case Kind::Real:
        return value.typeId() == QMetaType::Double ? Normal::Unchanged : Normal::Changed;
    case Kind::StringList:
        // The reader never yields a QStringList, so even an empty one has to become a
        // QVariantList.
        return depth >= kPropertyListMaxDepth ? Normal::Unsupported : Normal::Changed;
    case Kind::List: {
        if (depth >= kPropertyListMaxDepth)
            return Normal::Unsupported;
        Normal result = Normal::Unchanged;
        for (const QVariant &element : contained<QVariantList>(value)) {
            const Normal state = inspect(element, depth + 1);
            if (state == Normal::Unsupported)
                return state;
            // Remembered without leaving the loop, since a later element may still be unsupported,
            // and that outranks a change.
            if (state == Normal::Changed)
                result = state;
        }
        return result;
    }
    case Kind::Map:
    case Kind::Hash: {
        if (depth >= kPropertyListMaxDepth)
            return Normal::Unsupported;
        // A hash counts as changed whatever it holds, because the reader gives maps.
        Normal result = value.typeId() == QMetaType::QVariantMap ? Normal::Unchanged : Normal::Changed;
        // Generic so that map and hash are each walked in their own storage; converting the hash
        // first would copy it.
        auto visit = [&](const auto &map) {
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                const Normal state = inspect(it.value(), depth + 1);
                if (state == Normal::Unsupported)
                    return state;
                if (state == Normal::Changed)
                    result = state;
            }
            return result;
        };
        return value.typeId() == QMetaType::QVariantMap ? visit(contained<QVariantMap>(value))
                                                        : visit(contained<QVariantHash>(value));
    }
    }
    return Normal::Unsupported;
}

// Brings the value into the reader's types in place; copies a container only when
// something inside it changes.
Normal normalize(QVariant &value, int depth)
{
    switch (kindOf(value)) {
    case Kind::Unsupported:
        return Normal::Unsupported;
    case Kind::String:
    case Kind::Bool:
    case Kind::Date:
    case Kind::Data:
        return Normal::Unchanged;
    case Kind::Integer:
        if (value.typeId() == QMetaType::LongLong)
            return Normal::Unchanged;
        // The number is kept and only the stored type changes; kindOf has ruled out values beyond
        // qint64.
        value = QVariant(value.toLongLong());
        return Normal::Changed;
    case Kind::Real:
        if (value.typeId() == QMetaType::Double)
            return Normal::Unchanged;
        value = QVariant(value.toDouble());
        return Normal::Changed;
    case Kind::StringList:
        if (depth >= kPropertyListMaxDepth)
            return Normal::Unsupported;
        // The elements become QString variants, which need no conversion of their own.
        value = QVariant(value.toList());
        return Normal::Changed;
    case Kind::List: {
        if (depth >= kPropertyListMaxDepth)
            return Normal::Unsupported;
        const QVariantList list = value.toList();
        QVariantList copy;
        bool copying = false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            // Works on a copy of the element, so the value passed in stays untouched if this or a
            // later element proves unsupported.
            QVariant element = list.at(i);
            const Normal state = normalize(element, depth + 1);
            if (state == Normal::Unsupported)
                return state;
            // The first change brings over the elements before it; from then on all are appended.
            // For {"a", int 5, "b"} the copy starts at index 1 with "a", then takes the qint64 5
            // and "b".
            if (state == Normal::Changed && !copying) {
                copy.reserve(list.size());
                copy.append(list.mid(0, i));
                copying = true;
            }
            if (copying)
                copy.append(std::move(element));
        }
        if (!copying)
            return Normal::Unchanged;
        value = QVariant(std::move(copy));
        return Normal::Changed;
    }
    case Kind::Map:
    case Kind::Hash: {
        if (depth >= kPropertyListMaxDepth)
            return Normal::Unsupported;
        const bool isMap = value.typeId() == QMetaType::QVariantMap;
        const QVariantMap map = value.toMap();
        QVariantMap copy = map; // shared until the first change detaches it
        bool changed = !isMap;
        // Walks map while the inserts go to copy: the first insert detaches copy, which would
        // spoil iterators into it. The keys stay the same, so each insert only replaces a value.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            QVariant element = it.value();
            const Normal state = normalize(element, depth + 1);
            if (state == Normal::Unsupported)
                return state;
            if (state == Normal::Changed) {
                copy.insert(it.key(), std::move(element));
                changed = true;
            }
        }
        if (!changed)
            return Normal::Unchanged;
        value = QVariant(std::move(copy));
        return Normal::Changed;
    }
    }
    return Normal::Unsupported;
}

// ---- reading ----

enum class Container { Plist, Array, Dict };

// One open element on the reader's stack. A plist or array frame gathers values in list, a dict
// frame in map.
struct Frame
{
    Container container;
    QVariantList list;
    QVariantMap map;
    QString key;
    // Kept apart from the key's text, since an empty key is allowed and must not look like a
    // missing one.
    bool hasKey = false;
    bool hasValue = false; // the plist element holds exactly one value
};

// Reads one document, front to back, so an object serves for a single read. Breaches of the
// property list's rules are noted in m_error, while malformed XML is left to the XML reader's own
// message.
class Reader final
{
public:
    explicit Reader(const QByteArray &data) : m_xml(data) {}

    std::optional<QVariant> read(QString *error)
    {
        std::optional<QVariant> result = parse();
        // The position is where the XML reader stopped, which for a bad leaf value lies just
        // behind its end tag.
        if (!result && error) {
            *error = QStringLiteral("line %1, column %2: %3")
                         .arg(m_xml.lineNumber())
                         .arg(m_xml.columnNumber())
                         .arg(m_error.isEmpty() ? m_xml.errorString() : m_error);
        }
        return result;
    }

private:
    // Returns false so that a bool method can fail in one statement. The first message stays, as
    // it is nearest to the cause.
    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }

    std::optional<QVariant> parse()
    {
        // Iterative, with an explicit stack, so hostile nesting cannot exhaust the
        // call stack.
        std::vector<Frame> stack;
        std::optional<QVariant> result;
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (!startElement(stack))
                    return std::nullopt;
                break;
            case QXmlStreamReader::EndElement: {
                // The stack cannot be empty here: elementText consumes the end tags of leaf
                // elements, and the XML reader reports an unmatched end tag as Invalid. So each
                // end tag belongs to the frame on top.
                Frame frame = std::move(stack.back());
                stack.pop_back();
                if (frame.container == Container::Plist) {
                    if (!frame.hasValue) {
                        fail(QStringLiteral("the property list holds no value"));
                        return std::nullopt;
                    }
                    // The loop still runs on to the end of the data, so malformed content behind
                    // </plist> fails the read.
                    result = std::move(frame.list.first());
                } else if (frame.container == Container::Dict) {
                    if (frame.hasKey) {
                        fail(QStringLiteral("key \"%1\" has no value").arg(frame.key));
                        return std::nullopt;
                    }
                    // The finished frame has been popped, so the top is now its parent; the plist
                    // frame at the bottom guarantees there is one.
                    deliver(stack, QVariant(std::move(frame.map)));
                } else {
                    deliver(stack, QVariant(std::move(frame.list)));
                }
                break;
            }
            case QXmlStreamReader::Characters:
                // The line breaks and tabs between elements arrive as characters too and are
                // passed over.
                if (!m_xml.isWhitespace()) {
                    fail(QStringLiteral("unexpected text outside a value"));
                    return std::nullopt;
                }
                break;
            // Entities the XML reader can resolve arrive as characters, so only unresolved ones
            // come here.
            case QXmlStreamReader::EntityReference:
                fail(QStringLiteral("unknown entity \"%1\"").arg(m_xml.name()));
                return std::nullopt;
            // m_error stays empty, which makes read() report the XML reader's message.
            case QXmlStreamReader::Invalid:
                return std::nullopt;
            default: // document start and end, DTD, comments, processing instructions
                break;
            }
        }
        if (m_xml.hasError())
            return std::nullopt;
        if (!result)
            fail(QStringLiteral("no property list found"));
        return result;
    }

    bool startElement(std::vector<Frame> &stack)
    {
        const QStringView name = m_xml.name();
        // XML allows a single root element, so an empty stack means that this is the root.
        if (stack.empty()) {
            if (name != u"plist")
                return fail(QStringLiteral("the root element is <%1>, not <plist>").arg(name));
            stack.push_back(Frame{Container::Plist, {}, {}, {}, false, false});
            return true;
        }
        // Refers into the vector, and a push_back may move the frames, so top must not be used
        // after the push below.
        Frame &top = stack.back();
        if (name == u"key") {
            if (top.container != Container::Dict)
                return fail(QStringLiteral("<key> outside a dictionary"));
            // Two keys in a row: the first is still waiting for its value.
            if (top.hasKey)
                return fail(QStringLiteral("key \"%1\" has no value").arg(top.key));
            std::optional<QString> key = elementText();
            if (!key)
                return false;
            top.key = shared(std::move(*key));
            top.hasKey = true;
            return true;
        }
        if (top.container == Container::Dict && !top.hasKey)
            return fail(QStringLiteral("a value in a dictionary without a key"));
        // A container sets hasValue only at its end tag, but a second value cannot start before
        // that, so the test catches it too.
        if (top.container == Container::Plist && top.hasValue)
            return fail(QStringLiteral("the property list holds more than one value"));

        // The container is not attached to its parent yet; it waits on the stack until its end
        // tag. As the plist frame counts as one in the stack's size, the limit matches the
        // writer's: with a limit of 2, sizes 1 and 2 pass and 3 fails.
        if (name == u"array" || name == u"dict") {
            // The plist element itself is not counted.
            if (int(stack.size()) > kPropertyListMaxDepth)
                return fail(QStringLiteral("containers nested deeper than %1 levels").arg(kPropertyListMaxDepth));
            stack.push_back(Frame{name == u"array" ? Container::Array : Container::Dict, {}, {}, {}, false, false});
            return true;
        }
        std::optional<QVariant> value = scalar(name);
        if (!value)
            return false;
        deliver(stack, std::move(*value));
        return true;
    }

    static void deliver(std::vector<Frame> &stack, QVariant value)
    {
        // In a dictionary a key is always pending here: startElement insists on one before it
        // accepts a value, and the key stays in the frame while a nested container is read.
        Frame &top = stack.back();
        switch (top.container) {
        case Container::Plist:
            top.list.append(std::move(value));
            top.hasValue = true;
            break;
        case Container::Array:
            top.list.append(std::move(value));
            break;
        case Container::Dict:
            top.map.insert(top.key, std::move(value)); // a repeated key keeps the last value
            top.key.clear();
            top.hasKey = false;
            break;
        }
    }

    // The text of a leaf element; it may hold no elements.
    std::optional<QString> elementText()
    {
        QString text;
        // A comment may split the text, and the pieces are joined: "a<!-- x -->b" gives "ab". Data
        // that ends early comes as Invalid, so the loop ends.
        for (;;) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters:
                // Most texts come in one piece, allocated to size: held for long, they
                // carry no slack.
                if (text.isEmpty())
                    text = m_xml.text().toString();
                else
                    text += m_xml.text();
                break;
            // The end tag is consumed here, so parse() never sees one for a leaf element.
            case QXmlStreamReader::EndElement:
                return text;
            case QXmlStreamReader::StartElement:
                fail(QStringLiteral("element <%1> inside a text value").arg(m_xml.name()));
                return std::nullopt;
            case QXmlStreamReader::EntityReference:
                fail(QStringLiteral("unknown entity \"%1\"").arg(m_xml.name()));
                return std::nullopt;
            case QXmlStreamReader::Invalid:
                return std::nullopt;
            default: // comments, processing instructions
                break;
            }
        }
    }

    std::optional<QVariant> scalar(QStringView name)
    {
        // Copied because the name is a view into the XML reader, which no longer holds once
        // elementText reads on.
        const QString tag = name.toString();
        std::optional<QString> text = elementText();
        if (!text)
            return std::nullopt;
        // A string keeps its blanks at both ends, while the numbers, dates and booleans below are
        // read from the trimmed text.
        if (tag == u"string")
            return QVariant(shared(std::move(*text)));
        const QString trimmed = text->trimmed();
        if (tag == u"true" || tag == u"false") {
            if (!trimmed.isEmpty()) {
                fail(QStringLiteral("<%1> holds text").arg(tag));
                return std::nullopt;
            }
            return QVariant(tag == u"true");
        }
        if (tag == u"integer") {
            bool ok = false;
            // The base is fixed at ten, so "010" is 10 and "0x1F" fails. A number beyond qint64
            // fails as well instead of wrapping.
            const qint64 number = trimmed.toLongLong(&ok, 10);
            if (!ok) {
                fail(QStringLiteral("bad integer \"%1\"").arg(trimmed.left(64)));
                return std::nullopt;
            }
            return QVariant(number);
        }
        if (tag == u"real") {
            std::optional<double> number = parseReal(trimmed);
            if (!number) {
                fail(QStringLiteral("bad real number \"%1\"").arg(trimmed.left(64)));
                return std::nullopt;
            }
            return QVariant(*number);
        }
        if (tag == u"date") {
            QDateTime date = QDateTime::fromString(trimmed, Qt::ISODate);
            if (!date.isValid()) {
                fail(QStringLiteral("bad date \"%1\"").arg(trimmed.left(64)));
                return std::nullopt;
            }
            // The clock time is kept and just relabelled: "03:04:05" without a zone stays 03:04:05
            // in UTC wherever the program runs.
            if (date.timeSpec() == Qt::LocalTime) // no zone given: the format's zone is UTC
                date = QDateTime(date.date(), date.time(), Qt::UTC);
            // A date with an offset is shifted: 03:04:05+02:00 becomes 01:04:05 UTC.
            return QVariant(date.toUTC());
        }
        if (tag == u"data") {
            QByteArray base64;
            base64.reserve(text->size());
            // Line breaks and indentation are common in <data>, but the strict decoding below
            // would stop at them, so they are dropped first.
            for (QChar c : *text) {
                if (c.isSpace())
                    continue;
                // The cast to char would cut off the high bits and turn U+0141 into a valid "A",
                // so such characters are refused before it.
                if (c.unicode() > 0x7f) {
                    fail(QStringLiteral("bad Base64 in <data>"));
                    return std::nullopt;
                }
                base64.append(char(c.unicode()));
            }
            auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                fail(QStringLiteral("bad Base64 in <data>"));
                return std::nullopt;
            }
            return QVariant(*decoded);
        }
        // Reached only after the element's text was read, so a child element inside an unknown one
        // is reported first.
        fail(QStringLiteral("unknown element <%1>").arg(tag));
        return std::nullopt;
    }

    static std::optional<double> parseReal(const QString &text)
    {
        // Case does not matter for the special names, so "NaN" and "Infinity" are taken too.
        const QString lower = text.toLower();
        if (lower == u"nan")
            return std::numeric_limits<double>::quiet_NaN();
        if (lower == u"inf" || lower == u"+inf" || lower == u"infinity" || lower == u"+infinity")
            return std::numeric_limits<double>::infinity();
        if (lower == u"-inf" || lower == u"-infinity")
            return -std::numeric_limits<double>::infinity();
        bool ok = false;
        const double number = text.toDouble(&ok);
        // Infinity is accepted by name only: "1e999", beyond a double's range, is an error.
        if (!ok || !std::isfinite(number))
            return std::nullopt;
        return number;
    }

    // The same text met again shares the first one's data: each backup's name is both
    // an element of one list and a key of another dictionary.
    QString shared(QString text)
    {
        // Strings are implicitly shared, so returning the known one lets the newly read duplicate
        // be freed.
        const auto known = m_texts.constFind(text);
        if (known != m_texts.constEnd())
            return *known;
        m_texts.insert(text);
        return text;
    }

    QXmlStreamReader m_xml;
    QString m_error;
    // Grows with each distinct string or key. It goes away with the reader, while the values
    // returned keep their text through its reference count.
    QSet<QString> m_texts;
};

} // namespace

QByteArray propertyListXMLData(const QVariant &value)
{
    QByteArray out;
    Writer writer(&out);
    // Drops the partial output. A document that was written is never empty, as it has at least the
    // prologue, so an empty result clearly means failure.
    if (!writer.writeDocument(value))
        return {};
    return out;
}

namespace PropertyListDictionary {
// The entry starts with a newline and ends without one, so entries can be joined directly behind
// header(). Their order is the caller's; writeMap would have them sorted by key.
QByteArray entryXML(const QString &key, const QVariant &value)
{
    QByteArray entry;
    Writer writer(&entry);
    if (!writer.writeTopLevelEntry(key, value))
        return {};
    return entry;
}

// With at least one entry between header() and footer(), the document takes the layout
// propertyListXMLData gives; for an empty dictionary that one writes "<dict/>" instead.
QByteArray header() { return QByteArray(Writer::kPrologue) + "\n\t<dict>"; }

QByteArray footer() { return QByteArray("\n\t</dict>") + Writer::kEpilogue; }

// Stands in for entryXML when a container is written in parts: this head, the elements, then
// containerTail with the same dictionary flag.
QByteArray containerHead(const QString &key, bool dictionary)
{
    QByteArray head;
    Writer(&head).writeTopLevelContainerHead(key, dictionary);
    return head;
}

QByteArray containerTail(bool dictionary)
{
    QByteArray tail;
    Writer(&tail).writeTopLevelContainerTail(dictionary);
    return tail;
}

// Optional, because an empty container rightly yields no bytes, and that must differ from a
// failure.
std::optional<QByteArray> containerElementsXML(const QVariant &container)
{
    QByteArray elements;
    if (!Writer(&elements).writeTopLevelContainerElements(container))
        return std::nullopt;
    return elements;
}
} // namespace PropertyListDictionary

// The error text is written only on failure; on success whatever it held stays.
std::optional<QVariant> propertyListFromData(const QByteArray &data, QString *error)
{
    return Reader(data).read(error);
}

std::optional<QVariant> propertyListValue(const QVariant &value)
{
    // The first pass copies no container, so a value already in the reader's types is returned as
    // it is, sharing its data.
    switch (inspect(value, 0)) {
    case Normal::Unsupported:
        return std::nullopt;
    case Normal::Unchanged:
        return value;
    case Normal::Changed:
        break;
    }
    // Shares the caller's data until normalize replaces something, so the value passed in is not
    // altered.
    QVariant result = value;
    if (normalize(result, 0) == Normal::Unsupported)
        return std::nullopt;
    return result;
}
