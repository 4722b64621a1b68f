/*
 * Gives the user-interface code its shared plain values: colours, dialog results, message box
 * flags, fonts and the parameterless event callback. It holds no state and needs no library beyond
 * the standard one.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Colours as 0xRRGGBB; the system colours carry the top bit and map to the palette.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x800000;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x000080;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0xFF0000;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0xFFFF00;
constexpr TColor clBlue = 0x0000FF;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0x00FFFF;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = 0x80000001;
constexpr TColor clWindow = 0x80000002;
constexpr TColor clWindowText = 0x80000003;
constexpr TColor clDefault = 0x80000000;

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// Message box buttons, icons and results.
constexpr int MB_OK = 0x0;
constexpr int MB_OKCANCEL = 0x1;
constexpr int MB_YESNO = 0x4;
constexpr int MB_YESNOCANCEL = 0x3;
// The icon sits in the second hex digit and the buttons in the first, so one of each combines by
// OR: MB_YESNO | MB_ICONQUESTION is 0x24. Icons are not single bits: 0x30 contains both 0x10 and
// 0x20, so compare the whole digit.
constexpr int MB_ICONSTOP = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// One bit each, so styles add up: fsBold | fsItalic is 3.
enum TFontStyle : unsigned { fsNone = 0, fsBold = 1, fsItalic = 2, fsUnderline = 4 };

// Callers fill this by position, as in {"Arial", 22, clWhite, fsBold}, so the field order must
// stay.
struct TFont {
  std::string Name = "MS Sans Serif";
  int Size = 8;  // points
  TColor Color = clWindowText;
  unsigned Style = fsNone;
};

using TNotifyEvent = std::function<void()>;
