#pragma once

#include <QWidget>

class QTabWidget;

// The help pages, one tab per topic: what Ashvault does, restoring, the settings and
// what the status messages mean.
class DocumentationPage final : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentationPage(QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }

    // The topics' titles, in tab order.
    static QStringList topicTitles();

private:
    QTabWidget *m_tabs = nullptr;
};
