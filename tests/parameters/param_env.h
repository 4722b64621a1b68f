#pragma once
// Parameter tests: the parameter tables, the two parameter windows and their
// dialogs as a fresh program has them, and the operator's steps through them.
#include <functional>
#include <string>

#include "engine/timer_form.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "windows/change_manager_param.h"
#include "windows/change_param.h"
#include "windows/manager_params_form.h"
#include "windows/parameter_form.h"

inline void ClearGrid(TStringGrid& grid) {
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, r, "");
}

// The two parameter windows as a fresh program has them; the engine's data is reset
// by the fixture.
inline void ResetParameters() {
  ParameterForm->Hide();
  ManagerParamsForm->Hide();
  ClearGrid(ParameterForm->StringGrid1);
  ClearGrid(ManagerParamsForm->StringGrid1);
  ParameterForm->Label1.SetCaption("Label1");
  ParameterForm->Edit1.SetText("");
}

// Answers the modal dialogs that follow with `answer` in place of their loops.
inline void AnswerModal(const std::function<void(TForm&)>& answer) {
  Application->ModalScript = [answer](TForm& form) {
    answer(form);
    return mrNone;
  };
}

// Types the password and clicks the cell (param, bed) of the bed parameter window;
// `answer` answers the change dialog if it opens. True when it opened.
inline bool ClickBedCell(
    const std::string& password, int param, int bed, const std::function<void()>& answer = [] {}) {
  bool opened = false;
  AnswerModal([&](TForm& form) {
    opened = &form == ChangeParam;
    answer();
  });
  ParameterForm->Edit1.SetText(password);
  ParameterForm->StringGrid1.Select(param, bed);
  Application->ModalScript = nullptr;
  return opened;
}

// A change confirmed through the bed parameter window: the right password, the
// cell, the entry, OK.
inline void ConfirmChange(int bed, int param, const std::string& entry) {
  const std::string lock = Format("%d", TimerForm->BedParams[LockBed][LockParam]);
  ClickBedCell(lock, param, bed, [entry] {
    ChangeParam->Edit1.SetText(entry);
    ChangeParam->BitBtn1.Click();
  });
}
