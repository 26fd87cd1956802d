#pragma once

#include <QByteArray>
#include <QWidget>
#include <qcorotask.h>

#include <memory>
#include <optional>

namespace vek {

class Navigator;

// A page that hands a result back to whoever opened it (the markup and crop pages give
// PNG bytes): it closes itself with finish(), and closing it any other way (its back
// button, the navigator) gives no result.
class ResultPage : public QWidget {
    Q_OBJECT
public:
    using Result = std::optional<QByteArray>;
    explicit ResultPage(QWidget *parent = nullptr);
    ~ResultPage() override;

    // Settles the result and closes the page; later calls change nothing.
    void finish(Result result);
    // Settles with no result and closes the page.
    void cancel() { finish(std::nullopt); }
    bool settled() const;

private:
    friend QCoro::Task<Result> pushForResult(Navigator &nav, ResultPage *page);
    struct State;
    std::shared_ptr<State> m_state;
};

// Pushes page on nav and completes with its result once it has closed: the bytes given
// to finish(), or none when it closed any other way.
QCoro::Task<ResultPage::Result> pushForResult(Navigator &nav, ResultPage *page);

} // namespace vek
