#include "vek_office/screens/media/result_page.h"

#include "vek_office/core/base/latch.h"
#include "vek_office/screens/media/media_chrome.h"
#include "vek_office/screens/navigator.h"

namespace vek {

struct ResultPage::State {
    Latch<Result> result;
};

ResultPage::ResultPage(QWidget *parent)
    : QWidget(parent)
    , m_state(std::make_shared<State>())
{
}

ResultPage::~ResultPage()
{
    // A page deleted without closing (its navigator went) still answers its opener.
    m_state->result.resolve(std::nullopt);
}

void ResultPage::finish(Result result)
{
    m_state->result.resolve(std::move(result));
    closePage(this);
}

bool ResultPage::settled() const
{
    return m_state->result.settled();
}

QCoro::Task<ResultPage::Result> pushForResult(Navigator &nav, ResultPage *page)
{
    std::shared_ptr<ResultPage::State> state = page->m_state;
    nav.push(page, [state] { state->result.resolve(std::nullopt); });
    co_return co_await state->result;
}

} // namespace vek
