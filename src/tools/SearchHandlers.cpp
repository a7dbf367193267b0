#include "app/TMainForm.h"

#include "tools/TSearchForm.h"

// Moves an open window back to its stored place without raising it.
void TMainForm::SpeedButton4Click()
{
    SearchForm->move(State.SearchFormLeft, State.SearchFormTop);
    SearchForm->show();
}
