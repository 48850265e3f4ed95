#pragma once

#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

#include <sys/types.h>

// Creates a fresh temporary home and points HOME and the XDG folders into it.
// Must be constructed before the QApplication; removes the folder on destruction.
class TemporaryHome final
{
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    QString path() const { return m_path; }

private:
    QString m_path;
};

// Answers the application's modal dialogs as a user would: it waits for a modal
// widget, records its texts, and presses the button with the next queued title
// (an empty title presses the dialog's default button).
class ModalAnswerer final : public QObject
{
    Q_OBJECT
public:
    explicit ModalAnswerer(QStringList answers = {}, QObject *parent = nullptr);

    void enqueue(const QString &buttonText) { m_answers << buttonText; }
    // The texts of each dialog seen: "title|text|informative text".
    QStringList seen() const { return m_seen; }
    int pending() const { return int(m_answers.size()); }
    // Called with the dialog before its button is pressed (to fill fields, tick boxes).
    std::function<void(QWidget *)> beforeAnswer;

private:
    void poll();

    QStringList m_answers;
    QStringList m_seen;
    QTimer m_timer;
};

// Writes a whole file: created with `mode` or emptied, then `content`. The path is
// bytes, as names need not be UTF-8. False on any failure.
[[nodiscard]] bool writeFile(const QByteArray &path, const QByteArray &content = {}, mode_t mode = 0644);
[[nodiscard]] inline bool writeFile(const QString &path, const QByteArray &content = {}, mode_t mode = 0644)
{
    return writeFile(QFile::encodeName(path), content, mode);
}
// A file of `size` bytes that are all a hole: large items that cost no space.
[[nodiscard]] bool writeSparseFile(const QByteArray &path, qint64 size);

// For the picture galleries: waits until the window is on screen and painted, then saves
// it (its frame plus `margin` pixels, from the screen on X11) as PNG. Reports on stderr.
bool captureWindow(QWidget *window, const QString &path, int settleMs = 300, int margin = 0);

// The build tree's folder (holds bin/, share/ and lib/).
QString buildDirectory();
