// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "predicate.h"

#include "log.h"

#include <QDateTime>
#include <QObject>
#include <QRegularExpression>
#include <QVariantHash>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

enum class Operator {
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    BeginsWith,
    EndsWith,
    Contains,
    Like,
    Matches,
    In
};

// One side of a comparison. In its default state it is a constant with an invalid value, which is
// how NIL is represented.
struct Operand
{
    enum class Kind { Self, KeyPath, Constant };
    Kind kind = Kind::Constant;
    // Used by KeyPath: one name per step, outermost first.
    QStringList keys;
    QVariant value;
};

// Deeper nesting than any real filter needs; keeps hostile input from exhausting the stack.
constexpr int kMaxDepth = 100;

} // namespace

// One condition of the tree. The children belong to And, Or and Not, and the parser gives Not
// exactly one; the operands, operator, flags and pattern matter only to a Comparison.
struct Predicate::Node
{
    enum class Kind { True, False, And, Or, Not, Comparison };
    Kind kind = Kind::True;
    std::vector<std::shared_ptr<const Node>> children;
    Operand left;
    Operand right;
    Operator op = Operator::Equal;
    bool caseInsensitive = false;
    bool diacriticInsensitive = false;
    std::optional<QRegularExpression> pattern; // LIKE and MATCHES against a constant
};

namespace {

using Node = Predicate::Node;
using NodePtr = std::shared_ptr<const Node>;

// ---- text comparison --------------------------------------------------------------

QString folded(const QString &text, bool caseInsensitive, bool diacriticInsensitive)
{
    QString out;
    if (diacriticInsensitive) {
        const QString decomposed = text.normalized(QString::NormalizationForm_D);
        out.reserve(decomposed.size());
        for (QChar c : decomposed) {
            const QChar::Category category = c.category();
            if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
                category != QChar::Mark_Enclosing)
                out += c;
        }
        out = out.normalized(QString::NormalizationForm_C);
    } else {
        out = text.normalized(QString::NormalizationForm_C);
    }
    return caseInsensitive ? out.toCaseFolded() : out;
}

// Translates LIKE wildcards: "a*b?" becomes "a.*b." between anchors, so the whole subject must
// match. A backslash makes the next character literal, and one at the very end stands for itself.
QString likeToRegularExpression(const QString &like)
{
    QString re;
    for (qsizetype i = 0; i < like.size(); ++i) {
        const QChar c = like.at(i);
        if (c == QLatin1Char('\\') && i + 1 < like.size())
            re += QRegularExpression::escape(QString(like.at(++i)));
        else if (c == QLatin1Char('*'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression::anchoredPattern(re);
}

// The compiled pattern of a LIKE or MATCHES right side; invalid when it cannot compile.
QRegularExpression compilePattern(Operator op, const QString &text, bool caseInsensitive, bool diacriticInsensitive)
{
    QRegularExpression::PatternOptions options =
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::DotMatchesEverythingOption;
    QRegularExpression re;
    if (op == Operator::Like) {
        re = QRegularExpression(likeToRegularExpression(folded(text, caseInsensitive, diacriticInsensitive)), options);
    } else {
        // Case folding would change the pattern's own escapes (\W into \w), so [c]
        // becomes the engine's option; [d] only drops combining marks.
        if (caseInsensitive)
            options |= QRegularExpression::CaseInsensitiveOption;
        re =
            QRegularExpression(QRegularExpression::anchoredPattern(folded(text, false, diacriticInsensitive)), options);
    }
    re.optimize(); // compiled now, so evaluation shares no lazy state between threads
    return re;
}

bool isText(const QVariant &v) { return v.typeId() == QMetaType::QString; }

// In Qt 6 a variant holding a null QString is not itself null, so such a value counts as empty
// text here and not as nil.
bool isNil(const QVariant &v) { return !v.isValid() || v.isNull(); }

// Booleans count as numbers, so a true property equals both TRUE and 1. Text holding digits does
// not: 1 == '1' is false.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant &v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }

// Every other integer kind, Bool included, is read through toLongLong.
bool isUnsigned(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

template <typename T> int threeWay(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }

// nullopt when the two cannot be ordered (NaN, or values of different kinds).
std::optional<int> compareNumbers(const QVariant &a, const QVariant &b)
{
    // One floating side is enough to compare both as double, so 2 equals 2.0; integers beyond 2^53
    // are then rounded to double precision.
    if (isFloating(a) || isFloating(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        if (std::isnan(x) || std::isnan(y))
            return std::nullopt;
        return threeWay(x, y);
    }
    const bool ua = isUnsigned(a), ub = isUnsigned(b);
    if (ua && ub)
        return threeWay(a.toULongLong(), b.toULongLong());
    if (!ua && !ub)
        return threeWay(a.toLongLong(), b.toLongLong());
    // Mixed signedness: a negative value is below every unsigned one and must not be cast, as -1
    // would become the largest quint64. For a = 5 unsigned and b = -3, s is -3, signedFirst is -1,
    // and negating it gives 1, so a is greater.
    const qint64 s = ua ? b.toLongLong() : a.toLongLong();
    const quint64 u = ua ? a.toULongLong() : b.toULongLong();
    const int signedFirst = s < 0 ? -1 : threeWay(quint64(s), u);
    return ua ? -signedFirst : signedFirst;
}

// Orders two values that are not nil. The [c] and [d] flags affect text only, and nullopt makes
// all four ordering operators false.
std::optional<int> compareValues(const QVariant &a, const QVariant &b, const Node &node)
{
    if (isText(a) && isText(b))
        return threeWay(folded(a.toString(), node.caseInsensitive, node.diacriticInsensitive),
                        folded(b.toString(), node.caseInsensitive, node.diacriticInsensitive));
    if (isNumber(a) && isNumber(b))
        return compareNumbers(a, b);
    // QDateTime compares instants, so the same moment written in two time zones is equal.
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return threeWay(a.toDateTime(), b.toDateTime());
    if (a.typeId() != b.typeId())
        return std::nullopt;
    // Other types, when both sides have the same one, use Qt's own ordering; a type without one
    // comes back unordered.
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    return std::nullopt;
}

bool equalValues(const QVariant &a, const QVariant &b, const Node &node)
{
    if (isNil(a) || isNil(b))
        return isNil(a) && isNil(b);
    if ((isText(a) && isText(b)) || (isNumber(a) && isNumber(b)) ||
        (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime))
        return compareValues(a, b, node) == 0;
    return a.typeId() == b.typeId() && a == b;
}

// Gives the value an operand stands for. A path that cannot be followed yields an invalid variant,
// which is treated as nil and not as an error.
QVariant resolve(const Operand &operand, const QVariant &value)
{
    switch (operand.kind) {
    case Operand::Kind::Self:
        return value;
    case Operand::Kind::Constant:
        return operand.value;
    case Operand::Kind::KeyPath:
        break;
    }
    QVariant current = value;
    // Each key steps into a map, a hash or an object property: "owner.name" first fetches owner,
    // then asks that result for name. A list or plain value in mid-path ends the walk with nil.
    for (const QString &key : operand.keys) {
        if (current.typeId() == QMetaType::QVariantMap) {
            current = current.toMap().value(key);
        } else if (current.typeId() == QMetaType::QVariantHash) {
            current = current.toHash().value(key);
        } else if (current.metaType().flags() & QMetaType::PointerToQObject) {
            // Reading a property runs the object's getter, so the object must be alive and
            // readable from the evaluating thread.
            const QObject *object = current.value<QObject *>();
            if (!object)
                return {};
            current = object->property(key.toUtf8().constData());
        } else {
            return {};
        }
        if (!current.isValid())
            return {};
    }
    return current;
}

// Handles the operators that need text on both sides. The subject is the text searched or matched,
// and a right side of another kind gives false.
bool textOperation(const Node &node, const QString &subject, const QVariant &right)
{
    if (node.op == Operator::Like || node.op == Operator::Matches) {
        // The subject must be prepared as the pattern was: case is folded for LIKE only, since
        // MATCHES carries [c] as an option of the compiled pattern.
        const QString folded =
            ::folded(subject, node.op == Operator::Like && node.caseInsensitive, node.diacriticInsensitive);
        if (node.pattern)
            return node.pattern->match(folded).hasMatch();
        if (!isText(right))
            return false;
        // Reached when the right side was not a constant text, for example a key path. The pattern
        // is compiled again at each evaluation, and one that does not compile matches nothing.
        const QRegularExpression re =
            compilePattern(node.op, right.toString(), node.caseInsensitive, node.diacriticInsensitive);
        return re.isValid() && re.match(folded).hasMatch();
    }
    if (!isText(right))
        return false;
    const QString needle = folded(right.toString(), node.caseInsensitive, node.diacriticInsensitive);
    // Qt finds an empty text in any text; here it is found in none. With [d], a needle made only
    // of combining marks also ends up empty.
    if (needle.isEmpty())
        return false;
    const QString haystack = folded(subject, node.caseInsensitive, node.diacriticInsensitive);
    switch (node.op) {
    case Operator::BeginsWith:
        return haystack.startsWith(needle);
    case Operator::EndsWith:
        return haystack.endsWith(needle);
    case Operator::Contains:
        return haystack.contains(needle);
    default:
        return false;
    }
}

bool compare(const Node &node, const QVariant &value)
{
    const QVariant left = resolve(node.left, value);
    const QVariant right = resolve(node.right, value);
    // Equality comes before the nil check below, because it is the one test for which nil is a
    // meaningful operand.
    switch (node.op) {
    case Operator::Equal:
        return equalValues(left, right, node);
    case Operator::NotEqual:
        return !equalValues(left, right, node);
    default:
        break;
    }
    // Every remaining operator is false when a side is nil. For a value without an "age" key, "age
    // < 5" is therefore false and "NOT age < 5" is true.
    if (isNil(left) || isNil(right))
        return false;
    switch (node.op) {
    case Operator::Less:
    case Operator::LessEqual:
    case Operator::Greater:
    case Operator::GreaterEqual: {
        const std::optional<int> order = compareValues(left, right, node);
        if (!order)
            return false;
        if (node.op == Operator::Less)
            return *order < 0;
        if (node.op == Operator::LessEqual)
            return *order <= 0;
        if (node.op == Operator::Greater)
            return *order > 0;
        return *order >= 0;
    }
    case Operator::Contains:
        // On a list, CONTAINS means membership by equality, so [c] and [d] apply to text elements
        // and 2 finds 2.0. On text it means a substring.
        if (left.typeId() == QMetaType::QVariantList || left.typeId() == QMetaType::QStringList) {
            const QVariantList list = left.toList();
            return std::any_of(list.begin(), list.end(),
                               [&](const QVariant &element) { return equalValues(element, right, node); });
        }
        return isText(left) && textOperation(node, left.toString(), right);
    case Operator::In:
        // The grammar has no list literal, so the list comes from an argument or a key path.
        if (right.typeId() == QMetaType::QVariantList || right.typeId() == QMetaType::QStringList) {
            const QVariantList list = right.toList();
            return std::any_of(list.begin(), list.end(),
                               [&](const QVariant &element) { return equalValues(left, element, node); });
        }
        // "'ell' IN 'hello'" is CONTAINS with the sides exchanged. The node is copied to change
        // its operator while keeping its modifiers; the shared original must stay as it is.
        if (isText(left) && isText(right)) {
            Node contains = node;
            contains.op = Operator::Contains;
            return textOperation(contains, right.toString(), left);
        }
        return false;
    default:
        return isText(left) && textOperation(node, left.toString(), right);
    }
}

// And and Or stop at the first child that decides the result, so cheap conditions are best written
// first. The recursion is bounded by the nesting limit applied while parsing.
bool evaluateNode(const Node &node, const QVariant &value)
{
    switch (node.kind) {
    case Node::Kind::True:
        return true;
    case Node::Kind::False:
        return false;
    case Node::Kind::Not:
        return !evaluateNode(*node.children.front(), value);
    case Node::Kind::And:
        return std::all_of(node.children.begin(), node.children.end(),
                           [&](const NodePtr &child) { return evaluateNode(*child, value); });
    case Node::Kind::Or:
        return std::any_of(node.children.begin(), node.children.end(),
                           [&](const NodePtr &child) { return evaluateNode(*child, value); });
    case Node::Kind::Comparison:
        return compare(node, value);
    }
    return false;
}

// ---- parsing ------------------------------------------------------------------------

struct Token
{
    enum class Type { End, Symbol, Word, EscapedWord, Text, Number, Value, Key };
    Type type = Type::End;
    QString text;     // symbol or word
    QVariant value;   // text, number or argument
    QStringList keys; // %K
    qsizetype position = 0;
};

class Parser final
{
public:
    Parser(const QString &format, const QVariantList &arguments) : m_format(format), m_arguments(arguments) {}

    NodePtr parse()
    {
        if (!tokenize())
            return nullptr;
        NodePtr root = parseOr(0);
        // Anything left after a complete predicate is an error, so "a == 1 b" is rejected and not
        // cut short.
        if (root && current().type != Token::Type::End)
            return fail(QStringLiteral("unexpected \"%1\"").arg(describe(current())));
        return root;
    }

    QString error() const { return m_error; }

private:
    // ---- tokens

    bool tokenize()
    {
        const qsizetype n = m_format.size();
        qsizetype i = 0;
        while (true) {
            while (i < n && m_format.at(i).isSpace())
                ++i;
            Token token;
            token.position = i;
            if (i >= n) {
                m_tokens.push_back(token);
                return true;
            }
            const QChar c = m_format.at(i);
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                QString text;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar d = m_format.at(i++);
                    if (d == c) {
                        closed = true;
                        break;
                    }
                    if (d == QLatin1Char('\\') && i < n) {
                        const QChar e = m_format.at(i++);
                        text += e == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                                : e == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                                : e == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                                        : e;
                        continue;
                    }
                    text += d;
                }
                if (!closed)
                    return failTokenizing(QStringLiteral("unterminated text at %1").arg(token.position));
                token.type = Token::Type::Text;
                token.value = text;
            } else if (c == QLatin1Char('%')) {
                if (i + 1 >= n)
                    return failTokenizing(QStringLiteral("lone %"));
                const QChar kind = m_format.at(i + 1);
                i += 2;
                if (m_nextArgument >= m_arguments.size())
                    return failTokenizing(QStringLiteral("too few arguments for %1").arg(QLatin1Char('%') + kind));
                const QVariant argument = m_arguments.at(m_nextArgument++);
                if (kind == QLatin1Char('K')) {
                    if (!isText(argument) || argument.toString().isEmpty())
                        return failTokenizing(QStringLiteral("%K needs a key text"));
                    token.type = Token::Type::Key;
                    token.keys = argument.toString().split(QLatin1Char('.'));
                } else if (QStringLiteral("@difs").contains(kind)) {
                    token.type = Token::Type::Value;
                    token.value = argument;
                } else {
                    return failTokenizing(QStringLiteral("unknown placeholder %1").arg(QLatin1Char('%') + kind));
                }
            } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i + 1 < n &&
                                       m_format.at(i + 1).isDigit())) {
                const qsizetype start = i++;
                while (i < n && (m_format.at(i).isDigit() || m_format.at(i) == QLatin1Char('.') ||
                                 m_format.at(i) == QLatin1Char('e') || m_format.at(i) == QLatin1Char('E') ||
                                 ((m_format.at(i) == QLatin1Char('-') || m_format.at(i) == QLatin1Char('+')) &&
                                  (m_format.at(i - 1) == QLatin1Char('e') || m_format.at(i - 1) == QLatin1Char('E')))))
                    ++i;
                const QString text = m_format.mid(start, i - start);
                bool ok = false;
                const qlonglong integer = text.toLongLong(&ok);
                if (ok) {
                    token.value = integer;
                } else {
                    const double real = text.toDouble(&ok);
                    if (!ok)
                        return failTokenizing(QStringLiteral("bad number \"%1\"").arg(text));
                    token.value = real;
                }
                token.type = Token::Type::Number;
            } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#')) {
                const bool escaped = c == QLatin1Char('#');
                const qsizetype start = escaped ? ++i : i;
                while (i < n && (m_format.at(i).isLetterOrNumber() || m_format.at(i) == QLatin1Char('_') ||
                                 m_format.at(i) == QLatin1Char('$')))
                    ++i;
                if (i == start)
                    return failTokenizing(QStringLiteral("# without a name"));
                token.type = escaped ? Token::Type::EscapedWord : Token::Type::Word;
                token.text = m_format.mid(start, i - start);
            } else {
                static const QStringList symbols = {
                    QStringLiteral("=="), QStringLiteral("!="), QStringLiteral("<>"), QStringLiteral("<="),
                    QStringLiteral("=<"), QStringLiteral(">="), QStringLiteral("=>"), QStringLiteral("&&"),
                    QStringLiteral("||"), QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                    QStringLiteral("!"),  QStringLiteral("("),  QStringLiteral(")"),  QStringLiteral("["),
                    QStringLiteral("]"),  QStringLiteral("."),
                };
                const auto it = std::find_if(symbols.begin(), symbols.end(), [&](const QString &symbol) {
                    return QStringView(m_format).mid(i).startsWith(symbol);
                });
                if (it == symbols.end())
                    return failTokenizing(QStringLiteral("unexpected character \"%1\" at %2").arg(c).arg(i));
                token.type = Token::Type::Symbol;
                token.text = *it;
                i += it->size();
            }
            m_tokens.push_back(token);
        }
    }

    const Token &current() const { return m_tokens.at(m_index); }
    void advance()
    {
        // Stays on the End token, which keeps current() within the list.
        if (m_index + 1 < m_tokens.size())
            ++m_index;
    }

    bool isSymbol(const char *symbol) const
    {
        return current().type == Token::Type::Symbol && current().text == QLatin1String(symbol);
    }
    bool isKeyword(const char *word) const
    {
        return current().type == Token::Type::Word &&
               current().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    static QString describe(const Token &token)
    {
        switch (token.type) {
        case Token::Type::End:
            return QStringLiteral("end");
        case Token::Type::Symbol:
        case Token::Type::Word:
        case Token::Type::EscapedWord:
            return token.text;
        default:
            return QStringLiteral("value");
        }
    }

    bool failTokenizing(const QString &message)
    {
        m_error = message;
        return false;
    }

    NodePtr fail(const QString &message)
    {
        // The first message is kept, since it comes from the place where parsing actually stopped.
        if (m_error.isEmpty())
            m_error = message;
        return nullptr;
    }

    // ---- grammar

    NodePtr parseOr(int depth)
    {
        // Depth grows by one for each parenthesis or NOT, not for each OR or AND, so long flat
        // lists of conditions are not limited by it.
        if (depth > kMaxDepth)
            return fail(QStringLiteral("nested too deeply"));
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::Or;
        // The comma expression consumes the operator only when one is present. "a == 1 OR b == 2
        // AND c == 3" becomes an Or of the first comparison and an And of the other two.
        do {
            NodePtr child = parseAnd(depth);
            if (!child)
                return nullptr;
            node->children.push_back(child);
        } while ((isKeyword("OR") || isSymbol("||")) && (advance(), true));
        // A single child is returned directly, so And and Or nodes have at least two.
        return node->children.size() == 1 ? node->children.front() : node;
    }

    NodePtr parseAnd(int depth)
    {
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::And;
        do {
            NodePtr child = parseUnary(depth);
            if (!child)
                return nullptr;
            node->children.push_back(child);
        } while ((isKeyword("AND") || isSymbol("&&")) && (advance(), true));
        return node->children.size() == 1 ? node->children.front() : node;
    }

    NodePtr parseUnary(int depth)
    {
        // Checked here as well because a chain of NOTs recurses through this method without
        // passing parseOr.
        if (depth > kMaxDepth)
            return fail(QStringLiteral("nested too deeply"));
        if (isKeyword("NOT") || isSymbol("!")) {
            advance();
            // The operand is another unary, not an AND list, so "NOT a == 1 AND b == 2" negates
            // only the first comparison.
            NodePtr operand = parseUnary(depth + 1);
            if (!operand)
                return nullptr;
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::Not;
            node->children.push_back(operand);
            return node;
        }
        if (isSymbol("(")) {
            advance();
            // Parentheses group whole predicates, not values: "(a) == 1" fails because an operator
            // is expected after "a".
            NodePtr inner = parseOr(depth + 1);
            if (!inner)
                return nullptr;
            if (!isSymbol(")"))
                return fail(QStringLiteral("missing \")\" before \"%1\"").arg(describe(current())));
            advance();
            return inner;
        }
        if (isKeyword("TRUEPREDICATE") || isKeyword("FALSEPREDICATE")) {
            auto node = std::make_shared<Node>();
            node->kind = isKeyword("TRUEPREDICATE") ? Node::Kind::True : Node::Kind::False;
            advance();
            return node;
        }
        return parseComparison();
    }

    std::optional<Operand> parseOperand()
    {
        Operand operand;
        // The reference stays valid after advance(), as the token list no longer changes once
        // parsing starts.
        const Token &token = current();
        switch (token.type) {
        case Token::Type::Text:
        case Token::Type::Number:
        case Token::Type::Value:
            operand.value = token.value;
            advance();
            return operand;
        case Token::Type::Key:
            operand.kind = Operand::Kind::KeyPath;
            operand.keys = token.keys;
            advance();
            return operand;
        case Token::Type::Word:
            if (isKeyword("SELF")) {
                operand.kind = Operand::Kind::Self;
                advance();
                return operand;
            }
            if (isKeyword("TRUE") || isKeyword("YES") || isKeyword("FALSE") || isKeyword("NO")) {
                operand.value = isKeyword("TRUE") || isKeyword("YES");
                advance();
                return operand;
            }
            // The operand's value is left invalid, which isNil recognises.
            if (isKeyword("NIL") || isKeyword("NULL")) {
                advance();
                return operand;
            }
            // Stops a misplaced operator such as "a == LIKE" from passing as a key named "LIKE". A
            // key with that name needs the "#" form or %K.
            if (isReserved(token.text)) {
                fail(QStringLiteral("\"%1\" where a value belongs").arg(token.text));
                return std::nullopt;
            }
            [[fallthrough]];
        case Token::Type::EscapedWord: {
            operand.kind = Operand::Kind::KeyPath;
            operand.keys << token.text;
            advance();
            // After a dot any word is accepted, reserved or not, so "a.in" needs no "#".
            while (isSymbol(".")) {
                advance();
                if (current().type != Token::Type::Word && current().type != Token::Type::EscapedWord) {
                    fail(QStringLiteral("a name must follow \".\""));
                    return std::nullopt;
                }
                operand.keys << current().text;
                advance();
            }
            return operand;
        }
        default:
            fail(QStringLiteral("a value was expected, not \"%1\"").arg(describe(token)));
            return std::nullopt;
        }
    }

    static bool isReserved(const QString &word)
    {
        static const QStringList reserved = {
            QStringLiteral("AND"),
            QStringLiteral("OR"),
            QStringLiteral("NOT"),
            QStringLiteral("BEGINSWITH"),
            QStringLiteral("ENDSWITH"),
            QStringLiteral("CONTAINS"),
            QStringLiteral("LIKE"),
            QStringLiteral("MATCHES"),
            QStringLiteral("IN"),
            QStringLiteral("TRUEPREDICATE"),
            QStringLiteral("FALSEPREDICATE"),
        };
        return reserved.contains(word, Qt::CaseInsensitive);
    }

    std::optional<Operator> parseOperator()
    {
        static const QList<std::pair<QString, Operator>> symbolic = {
            {QStringLiteral("=="), Operator::Equal},        {QStringLiteral("="), Operator::Equal},
            {QStringLiteral("!="), Operator::NotEqual},     {QStringLiteral("<>"), Operator::NotEqual},
            {QStringLiteral("<"), Operator::Less},          {QStringLiteral("<="), Operator::LessEqual},
            {QStringLiteral("=<"), Operator::LessEqual},    {QStringLiteral(">"), Operator::Greater},
            {QStringLiteral(">="), Operator::GreaterEqual}, {QStringLiteral("=>"), Operator::GreaterEqual},
        };
        static const QList<std::pair<QString, Operator>> words = {
            {QStringLiteral("BEGINSWITH"), Operator::BeginsWith}, {QStringLiteral("ENDSWITH"), Operator::EndsWith},
            {QStringLiteral("CONTAINS"), Operator::Contains},     {QStringLiteral("LIKE"), Operator::Like},
            {QStringLiteral("MATCHES"), Operator::Matches},       {QStringLiteral("IN"), Operator::In},
        };
        const Token &token = current();
        const auto &table = token.type == Token::Type::Symbol ? symbolic : words;
        if (token.type == Token::Type::Symbol || token.type == Token::Type::Word)
            for (const auto &[text, op] : table)
                if (token.text.compare(text, Qt::CaseInsensitive) == 0) {
                    advance();
                    return op;
                }
        fail(QStringLiteral("an operator was expected, not \"%1\"").arg(describe(token)));
        return std::nullopt;
    }

    NodePtr parseComparison()
    {
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::Comparison;
        const std::optional<Operand> left = parseOperand();
        if (!left)
            return nullptr;
        const std::optional<Operator> op = parseOperator();
        if (!op)
            return nullptr;
        if (isSymbol("[")) {
            advance();
            if (current().type != Token::Type::Word)
                return fail(QStringLiteral("modifiers were expected after \"[\""));
            for (QChar c : current().text) {
                if (c == QLatin1Char('c'))
                    node->caseInsensitive = true;
                else if (c == QLatin1Char('d'))
                    node->diacriticInsensitive = true;
                else
                    return fail(QStringLiteral("unknown modifier \"%1\"").arg(c));
            }
            advance();
            if (!isSymbol("]"))
                return fail(QStringLiteral("missing \"]\""));
            advance();
        }
        const std::optional<Operand> right = parseOperand();
        if (!right)
            return nullptr;
        node->left = *left;
        node->op = *op;
        node->right = *right;
        if ((*op == Operator::Like || *op == Operator::Matches) && right->kind == Operand::Kind::Constant &&
            isText(right->value)) {
            QRegularExpression re =
                compilePattern(*op, right->value.toString(), node->caseInsensitive, node->diacriticInsensitive);
            if (!re.isValid())
                return fail(QStringLiteral("bad pattern \"%1\": %2").arg(right->value.toString(), re.errorString()));
            node->pattern = re;
        }
        return node;
    }

    QString m_format;
    QVariantList m_arguments;
    // Index of the argument the next placeholder takes.
    qsizetype m_nextArgument = 0;
    std::vector<Token> m_tokens;
    // The token being looked at; it only moves forward, so the parser never backtracks.
    size_t m_index = 0;
    QString m_error;
};

} // namespace

// Without a root, after a failed parse or on a default-made predicate, the answer is false for
// every value.
bool Predicate::evaluate(const QVariant &value) const { return m_root && evaluateNode(*m_root, value); }

Predicate makePredicateWithArguments(const QString &format, const QVariantList &arguments)
{
    Parser parser(format, arguments);
    Predicate predicate;
    predicate.m_root = parser.parse();
    // Failure is not thrown: the caller receives a predicate carrying the message, and the same
    // message is logged.
    if (!predicate.m_root) {
        predicate.m_error = parser.error().isEmpty() ? QStringLiteral("empty predicate") : parser.error();
        // Formats can be long (or hostile); the log gets their beginning.
        const QString shown = format.size() > 200 ? format.left(200) + QStringLiteral("…") : format;
        lw_log_level(LogError, "Error: makePredicate: %@ in \"%@\"", predicate.m_error, shown);
    }
    return predicate;
}
