#include "platform/form.h"

#include "platform/centring.h"
#include "platform/exception.h"
#include "platform/exception_hook.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {
constexpr Qt::WindowStates kFilling = Qt::WindowFullScreen | Qt::WindowMaximized;
}  // namespace

// The window: shows the form's persistent surface and asks the form
// before it closes.
class TForm::FormWidget final : public QWidget {
public:
    explicit FormWidget(TForm* form) : FForm(form) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        FForm->FAskedArea = QRect();
        QPainter painter(this);
        const QImage& surface = FForm->Surface();
        // The surface is opaque: the colour shows only where it does not reach.
        if (surface.isNull() || !surface.rect().contains(event->rect()))
            painter.fillRect(event->rect(), ToQColor(FForm->Color()));
        if (!surface.isNull())
            painter.drawImage(event->rect().topLeft(), surface, event->rect());
    }

    // A window manager may put any window into full screen (a key binding,
    // a script). A fixed-size form would then sit in a corner of a black
    // screen with no title bar to leave it by: it goes back to its normal
    // state, once the state change has been delivered.
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && FForm->BorderStyle() != bsSizeable
            && (windowState() & kFilling))
            QTimer::singleShot(0, this, [this] {
                if (windowState() & kFilling)
                    setWindowState(windowState() & ~kFilling);
            });
    }

    void closeEvent(QCloseEvent* event) override
    {
        if (FForm->CloseQuery())
            event->accept();
        else
            event->ignore();
    }

private:
    TForm* FForm;
};

TForm::TForm(TComponent* owner) : TControl(owner, new FormWidget(this))
{
    ApplyWindowFlags();
    FontChanged();
}

TForm::~TForm()
{
    // Controls first: they belong inside the window.
    DestroyComponents();
}

std::string TForm::Caption() const
{
    return Widget()->windowTitle().toStdString();
}
void TForm::SetCaption(const std::string& caption)
{
    Widget()->setWindowTitle(QString::fromStdString(caption));
}

int TForm::ClientWidth() const
{
    return Widget()->width();
}
int TForm::ClientHeight() const
{
    return Widget()->height();
}

void TForm::SetClientSize(int width, int height)
{
    if (FBorderStyle == bsSizeable) {
        Widget()->setMinimumSize(0, 0);
        Widget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        Widget()->resize(width, height);
    } else {
        // A fixed frame: the window manager offers no resizing.
        Widget()->setFixedSize(width, height);
    }
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    FBorderStyle = style;
    ApplyWindowFlags();
    SetClientSize(ClientWidth(), ClientHeight());
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    FBorderIcons = icons;
    ApplyWindowFlags();
}

void TForm::SetColor(TColor color)
{
    FColor = color;
    Widget()->update();
}

void TForm::ApplyWindowFlags()
{
    const bool visible = Widget()->isVisible();
    Qt::WindowFlags flags = Qt::Window;
    if (FBorderStyle == bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (FBorderIcons & biSystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (FBorderIcons & biMinimize)
            flags |= Qt::WindowMinimizeButtonHint;
        if ((FBorderIcons & biMaximize) && FBorderStyle == bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    Widget()->setWindowFlags(flags);
    if (visible)
        Widget()->show();
}

void TForm::FontChanged()
{
    Widget()->setFont(Font.ToQFont());
    if (FCanvas)
        FCanvas->Font.Assign(Font);
}

void TForm::ApplyTabOrder()
{
    std::vector<TControl*> ordered;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(Components(i));
            control && control->TabOrder() >= 0)
            ordered.push_back(control);
    std::stable_sort(ordered.begin(), ordered.end(),
        [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (size_t i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(ordered[i - 1]->Widget(), ordered[i]->Widget());
}

TCanvas* TForm::Canvas()
{
    if (!FCanvas) {
        FSurface
            = QImage(std::max(1, ClientWidth()), std::max(1, ClientHeight()), QImage::Format_RGB32);
        if (FSurface.isNull())
            throw EOutOfResources("Out of system resources");
        FSurface.fill(ToQColor(FColor));
        FCanvas = std::make_unique<TCanvas>(&FSurface);
        FCanvas->Font.Assign(Font);
        FCanvas->Brush.Color = FColor;
        // The toolkit merges every area asked for into the window's region
        // to paint, at a cost that grows with the region: an area asked for
        // already since the last paint is not asked for again (the axis of a
        // Run is 58 drawing operations in one strip).
        FCanvas->OnChange = [this](TObject*) {
            if (FAskedArea.contains(FCanvas->ChangedArea()))
                return;
            FAskedArea |= FCanvas->ChangedArea();
            Widget()->update(FAskedArea);
        };
    }
    return FCanvas.get();
}

void TForm::Show()
{
    if (FPosition == poDesktopCenter && !Widget()->isVisible()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            Widget()->move(
                CentredTopLeft(screen->availableGeometry(), Widget()->frameGeometry().size()));
    }
    Widget()->show();
    Widget()->raise();
    Widget()->activateWindow();
}

void TForm::Close()
{
    Widget()->close();
}

void TForm::SetClosedCallback(std::function<void()> callback)
{
    FClosedCallback = std::move(callback);
}

bool TForm::Visible() const
{
    return Widget()->isVisible();
}

void TForm::AfterConstruction()
{
    if (OnCreate)
        HandleExceptions([&] { OnCreate(this); });
}

bool TForm::CloseQuery()
{
    TCloseAction action = caHide;
    if (OnClose)
        HandleExceptions([&] { OnClose(this, action); });
    if (action == caNone)
        return false;
    if (FClosedCallback)
        FClosedCallback();
    return true;
}
