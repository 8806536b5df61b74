// Placeholders until the metadata answers are built: each declines, so the
// command router ends with "Unsuccessful command.".
#include "machine/metadata_answers.h"

unsigned Varnholt_check_sum_answer(int, mxArray*[], int, const mxArray*[]) { return 0; }
unsigned Varnholt_autoinheritance_answer(int, mxArray*[], int, const mxArray*[]) { return 0; }
unsigned Varnholt_resolved_functions_answer(int, mxArray*[], int, const mxArray*[]) { return 0; }
