#pragma once

namespace nemra::ui {

// The answer of a modal run or a message box. None means "no answer yet": a form's modal
// run goes on while its result is None.
enum class ModalResult : int {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    All = 8,
    NoToAll = 9,
    YesToAll = 10,
    Close = 11,
};

} // namespace nemra::ui
