// form.h - TForm: a top-level window built from a stored layout.
//
// A form's layout is data (TFormLayout below): the window's properties,
// its controls with their geometry, captions and tab order, and the
// bindings of events to the form's own handler methods. LoadLayout turns
// it into the live window; OnCreate runs once construction is complete
// (see TApplication::CreateForm).
//
// The form's Canvas draws onto a persistent surface the size of the client
// area, which the form shows whenever it repaints: what is drawn there
// stays until it is drawn over, also across minimise and restore.
//
// A form with a fixed frame (bsSingle, bsNone) never stays full screen or
// maximised: a window manager's request for it is undone.
//
// Closing the window (its close box, the window manager, Close()) runs
// OnClose with Action = caHide; a handler that sets caNone keeps the window
// open. Once the window may close, the closed callback runs: the
// application gives its main form one that ends the application.
#pragma once

#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/control.h"
#include "platform/font.h"

#include <QImage>
#include <functional>
#include <memory>
#include <span>
#include <string>

enum TFormBorderStyle {
    bsNone,
    bsSingle,
    bsSizeable
};
enum TBorderIcon : unsigned {
    biSystemMenu = 1,
    biMinimize = 2,
    biMaximize = 4
};
using TBorderIcons = unsigned;
enum TPosition {
    poDesigned,
    poDesktopCenter
};
enum TCloseAction {
    caNone,
    caHide,
    caFree,
    caMinimize
};

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

struct TFontLayout {
    const char* Name;
    int Height;  // negative: character height in pixels
    TColor Color;
    int Charset;
    TFontStyles Style;
};

// One control of a stored layout. Make creates the control, owned by the
// form, and stores it in its field of the form: use Field<&TForm1::Button1>.
template <class Form> struct TControlLayout {
    TControl* (*Make)(Form& form);
    const char* Name;
    int Left, Top, Width, Height;
    const char* Caption = nullptr;
    int TabOrder = -1;
    void (Form::*OnClick)(TObject* Sender) = nullptr;
};

template <class Form> struct TFormLayout {
    const char* Name;
    int Left, Top;  // used only with Position poDesigned
    const char* Caption;
    int ClientWidth, ClientHeight;
    TFormBorderStyle BorderStyle;
    TBorderIcons BorderIcons;
    TPosition Position;
    TColor Color;
    TFontLayout Font;
    int PixelsPerInch;  // the screen metrics the layout was designed for
    int TextHeight;
    bool OldCreateOrder;  // false: OnCreate after the form and its controls exist
    void (Form::*OnCreate)(TObject* Sender) = nullptr;
    void (Form::*OnClose)(TObject* Sender, TCloseAction& Action) = nullptr;
    std::span<const TControlLayout<Form>> Controls;
};

namespace layout_detail {
template <auto Member> struct FieldOf;
template <class Form, class Control, Control* Form::*Member> struct FieldOf<Member> {
    using FormType = Form;
    using ControlType = Control;
};
}  // namespace layout_detail

// Creates the control of a field with the form as its owner.
template <auto Member> TControl* Field(typename layout_detail::FieldOf<Member>::FormType& form)
{
    using Control = typename layout_detail::FieldOf<Member>::ControlType;
    auto* control = new Control(&form);
    form.*Member = control;
    return control;
}

class TForm : public TControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;

    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);
    void SetBorderStyle(TFormBorderStyle style);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderIcons(TBorderIcons icons);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetPosition(TPosition position) { FPosition = position; }
    TPosition Position() const { return FPosition; }
    void SetColor(TColor color);
    TColor Color() const { return FColor; }

    // The form's font; also the font of its canvas and of its controls.
    TFont Font;
    void FontChanged();

    TCanvas* Canvas();
    // The persistent client surface (null image before the first Canvas()).
    const QImage& Surface() const { return FSurface; }

    void Show();
    void Close();
    bool Visible() const;

    // Runs OnCreate; the application calls it once the form is constructed.
    void AfterConstruction();

    TNotifyEvent OnCreate;
    TCloseEvent OnClose;

    // Called by the window when it is asked to close; true when it may.
    bool CloseQuery();
    // Runs each time CloseQuery lets the window close.
    void SetClosedCallback(std::function<void()> callback);

protected:
    template <class Form> void LoadLayout(Form& self, const TFormLayout<Form>& layout);

private:
    void ApplyWindowFlags();
    void ApplyTabOrder();

    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    TPosition FPosition = poDesigned;
    TColor FColor = clBtnFace;
    class FormWidget;

    QImage FSurface;
    std::unique_ptr<TCanvas> FCanvas;
    QRect FAskedArea;  // asked to be painted since the last paint
    std::function<void()> FClosedCallback;
};

template <class Form> void TForm::LoadLayout(Form& self, const TFormLayout<Form>& layout)
{
    Name = layout.Name;
    SetCaption(layout.Caption);
    SetLeft(layout.Left);
    SetTop(layout.Top);
    SetBorderStyle(layout.BorderStyle);
    SetBorderIcons(layout.BorderIcons);
    SetClientSize(layout.ClientWidth, layout.ClientHeight);
    SetPosition(layout.Position);
    SetColor(layout.Color);
    Font.SetName(layout.Font.Name);
    Font.SetHeight(layout.Font.Height);
    Font.SetCharset(layout.Font.Charset);
    Font.SetStyle(layout.Font.Style);
    Font.Color = layout.Font.Color;
    FontChanged();

    for (const TControlLayout<Form>& c : layout.Controls) {
        TControl* control = c.Make(self);
        control->Name = c.Name;
        control->SetParent(this);
        control->SetBounds(c.Left, c.Top, c.Width, c.Height);
        if (c.Caption)
            control->SetCaption(c.Caption);
        control->SetTabOrder(c.TabOrder);
        if (c.OnClick)
            control->OnClick
                = [&self, handler = c.OnClick](TObject* sender) { (self.*handler)(sender); };
    }
    ApplyTabOrder();

    if (layout.OnCreate)
        OnCreate = [&self, handler = layout.OnCreate](TObject* sender) { (self.*handler)(sender); };
    if (layout.OnClose)
        OnClose = [&self, handler = layout.OnClose](
                      TObject* sender, TCloseAction& action) { (self.*handler)(sender, action); };
}
