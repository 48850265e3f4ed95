// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

// A small predicate language for filtering values, mostly file names:
//
//   SELF BEGINSWITH[cd] %@ AND SELF ENDSWITH '.crash'
//   name LIKE[c] '*.txt' OR NOT (size > 1048576)
//
// Grammar (keywords in any case):
//   predicate   := and { ("OR" | "||") and }
//   and         := unary { ("AND" | "&&") unary }
//   unary       := ("NOT" | "!") unary | "(" predicate ")"
//                | "TRUEPREDICATE" | "FALSEPREDICATE" | comparison
//   comparison  := operand operator [ "[" modifiers "]" ] operand
//   operator    := "==" | "=" | "!=" | "<>" | "<" | "<=" | "=<" | ">" | ">=" | "=>"
//                | "BEGINSWITH" | "ENDSWITH" | "CONTAINS" | "LIKE" | "MATCHES" | "IN"
//   modifiers   := "c" (ignore case), "d" (ignore diacritics), "cd"
//   operand     := "SELF" | key path | 'text' | "text" | number
//                | "TRUE" | "YES" | "FALSE" | "NO" | "NIL" | "NULL"
//                | "%@" (the next argument as a value; %d %i %f %s likewise)
//                | "%K" (the next argument, a text, as a key path)
//   key path    := name { "." name }; a name is letters, digits, "_" and "$", and a
//                  keyword becomes a name when written with "#" before it (#size).
//
// Arguments are substituted as values, never as text: an argument holding quotes,
// operators or "%@" is compared literally and can never change the predicate's shape.
// Placeholders inside quoted text are ordinary text. Quoted text knows the escapes
// \n \t \r \\ \' \".
//
// Evaluation against a value: SELF is the value; a key path reads a dictionary
// (QVariantMap, QVariantHash) by key or a QObject by property, step by step, and
// is nil where a step has nothing. Texts compare by canonical equivalence (a
// composed "é" equals "e" with a combining accent); [c] folds case, [d] drops
// diacritics. Numbers (booleans included) compare as numbers, dates as dates.
// == and != also compare nil (nil == nil); every other operator is false when either
// side is nil. BEGINSWITH, ENDSWITH and CONTAINS are false for an empty text on the
// right, so an empty argument never matches everything. CONTAINS on a list asks
// whether an element equals the right side; IN asks whether the left side equals an
// element of the list on the right, or is contained in the text on the right. LIKE
// matches the whole text with * (any run) and ? (any one character), \ escaping the
// next one; MATCHES matches the whole text with a regular expression (PCRE).
// Values of different kinds (a text and a number) are never equal and never ordered.
//
// A format that cannot be parsed (or a constant regular expression that cannot be
// compiled, or too few arguments) gives an invalid predicate, which matches nothing;
// the error is logged. Extra arguments are ignored. Predicates are immutable values
// and may be evaluated from several threads at once.
class Predicate final
{
public:
    Predicate() = default; // invalid: matches nothing

    bool isValid() const { return m_root != nullptr; }
    QString errorString() const { return m_error; }

    bool evaluate(const QVariant &value) const;
    bool operator()(const QVariant &value) const { return evaluate(value); }

    struct Node;

private:
    friend Predicate makePredicateWithArguments(const QString &format, const QVariantList &arguments);

    std::shared_ptr<const Node> m_root;
    QString m_error;
};

// The predicate parsed from the format, the placeholders taking the arguments in order.
Predicate makePredicateWithArguments(const QString &format, const QVariantList &arguments);

namespace predicate_detail {
inline QVariant argument(const char *text) { return text ? QVariant(QString::fromUtf8(text)) : QVariant(); }
inline QVariant argument(const QString &text) { return text.isNull() ? QVariant() : QVariant(text); }
inline QVariant argument(const QVariant &value) { return value; }
inline QVariant argument(std::nullptr_t) { return QVariant(); }
template <typename T> QVariant argument(const T &value) { return QVariant::fromValue(value); }
} // namespace predicate_detail

// makePredicate("SELF BEGINSWITH[cd] %@", name): the arguments are texts, numbers,
// lists, dates or QVariants; a null text or nullptr is nil.
template <typename... Args> Predicate makePredicate(const QString &format, const Args &...arguments)
{
    return makePredicateWithArguments(format, QVariantList{predicate_detail::argument(arguments)...});
}
