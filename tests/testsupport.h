#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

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

// Runs a program and waits for it to finish (bounded); returns its exit code or -1.
struct ProcessResult
{
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};
// environment empty: this process's own.
ProcessResult runProcess(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &environment = {}, int timeoutMs = 60000);

// For the picture galleries: waits until the window is on screen and painted, then saves
// it (its frame plus `margin` pixels, from the screen on X11) as PNG. Reports on stderr.
bool captureWindow(QWidget *window, const QString &path, int settleMs = 300, int margin = 0);

// The build tree's folder (holds bin/, share/ and lib/).
QString buildDirectory();
