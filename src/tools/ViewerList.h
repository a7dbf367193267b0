#pragma once

class TNewForm;

// The viewer windows of the run. Only the newest is remembered: its bounds are the ones
// stored, whichever viewer shows or closes.
struct ViewerList
{
    TNewForm* newest = nullptr;
};
