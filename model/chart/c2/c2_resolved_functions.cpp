// Chart 2's resolved-function table: the 170 calls its script's compilation
// resolved, in the order it resolved them. The script calls pinv, which calls
// svd -> eml_xgesvd -> eml_lapack_xgesvd -> eml_matlab_zsvdc, whose BLAS
// kernels (eml_xnrm2, eml_xscal, eml_xdotc, eml_xaxpy, eml_xrotg, eml_xrot,
// eml_xswap) each go through their reference implementation; pinv then scales
// and multiplies through eml_xscal and eml_xgemm. A row's context is the file
// that makes the call, with the subfunction where the call sits in one.
#include "model/chart/metadata/chart_metadata_values.h"
#include "model/chart/metadata/eml_library_files.h"

namespace {

using namespace eml_file;

// Classes of a call's dominant argument.
constexpr const char* kDouble = "double";
// Used where the dominant argument is text, such as a class name or an option, whatever data the
// call works on: eml_xgemm multiplies doubles, yet row 154 has kChar. One function can therefore
// appear under two classes. In row 104 eml_matlab_zsvdc calls eps with text, the form that takes a
// class name, while in row 148 eml_pinv calls eps with a double, the form that gives the spacing
// at that value. Both rows resolve to the same eps_m, so the class has to be judged for each call
// and cannot be derived from the file.
constexpr const char* kChar = "char";
// The class of the library's index values, as distinct from kDouble for matrix data. The same
// caller and callee are recorded once more when the class differs: eml_matlab_zsvdc calls
// eml_index_plus with this class in row 22 and with a double in row 46, and abs calls
// eml_scalar_abs with a double in row 55 and with this class in row 144. Such pairs look like
// duplicates but are different resolutions, so neither row can stand for the other.
constexpr const char* kIndexInt = "coder.internal.indexInt";
// Occurs in the two eml_relop rows, 35 and 116, where the comparison to make is passed in as a
// function. Both calls come from eml_min_or_max, which serves min (row 25) as well as max (row
// 31). They sit in different subfunctions, eml_scalar_bin_extremum and eml_extremum_sub, and that
// second field is all that tells the two rows apart.
constexpr const char* kHandle = "function_handle";
// Stands in the class field of calls recorded without an argument class: eml_index_class,
// eml_int_forloop_overflow_check, eml_blas_inline and coder.internal.indexIntRelop. It is a real
// string and not a null pointer, so the class field of a row can be read as text without a test.
// The first two fields differ in this: there nullptr means that the script itself is the caller,
// or that the call is not in a subfunction.
constexpr const char* kNone = "";

// Rows 1, 3, 5 and 6 have no context and are the script's own calls. Every other row's context is
// the resolved file of an earlier row, so a chain can be followed upwards: row 36 is called from
// eml_relop_m, which row 35 resolved from eml_min_or_max_m, which row 25 resolved from min_m. A
// callee's calls are not listed again at each use: eml_xscal is expanded in rows 66 to 75, and
// pinv's own use of it in row 152 adds nothing below it. Nor need they follow its first row:
// mtimes is row 5, but its calls are rows 168 to 170.
const ResolvedFunctionRecord kRows[] = {
    {nullptr, nullptr, "sin", kDouble, &sin_m},                           // 1
    {&sin_m, nullptr, "eml_scalar_sin", kDouble, &eml_scalar_sin_m},      // 2
    {nullptr, nullptr, "cos", kDouble, &cos_m},                           // 3
    {&cos_m, nullptr, "eml_scalar_cos", kDouble, &eml_scalar_cos_m},      // 4
    {nullptr, nullptr, "mtimes", kDouble, &mtimes_m},                     // 5
    {nullptr, nullptr, "pinv", kDouble, &pinv_m},                         // 6
    {&pinv_m, "eml_pinv", "eml_index_class", kNone, &eml_index_class_m},  // 7
    {&pinv_m, "eml_pinv", "eml_scalar_eg", kDouble, &eml_scalar_eg_m},    // 8
    {&pinv_m, "eml_pinv", "svd", kDouble, &svd_m},                        // 9
    {&svd_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},      // 10
    {&svd_m, nullptr, "eml_int_forloop_overflow_check", kNone,
     &eml_int_forloop_overflow_check_m},                                                    // 11
    {&eml_int_forloop_overflow_check_m, nullptr, "intmax", kChar, &intmax_m},               // 12
    {&svd_m, nullptr, "isfinite", kDouble, &isfinite_m},                                    // 13
    {&isfinite_m, nullptr, "isinf", kDouble, &isinf_m},                                     // 14
    {&isfinite_m, nullptr, "isnan", kDouble, &isnan_m},                                     // 15
    {&svd_m, nullptr, "eml_error", kChar, &eml_error_m},                                    // 16
    {&svd_m, nullptr, "eml_xgesvd", kDouble, &eml_xgesvd_m},                                // 17
    {&eml_xgesvd_m, nullptr, "eml_lapack_xgesvd", kDouble, &eml_lapack_xgesvd_m},           // 18
    {&eml_lapack_xgesvd_m, nullptr, "eml_matlab_zsvdc", kDouble, &eml_matlab_zsvdc_m},      // 19
    {&eml_matlab_zsvdc_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},           // 20
    {&eml_matlab_zsvdc_m, nullptr, "eml_scalar_eg", kDouble, &eml_scalar_eg_m},             // 21
    {&eml_matlab_zsvdc_m, nullptr, "eml_index_plus", kIndexInt, &eml_index_plus_m},         // 22
    {&eml_index_plus_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},             // 23
    {&eml_matlab_zsvdc_m, nullptr, "min", kIndexInt, &min_m},                               // 24
    {&min_m, nullptr, "eml_min_or_max", kChar, &eml_min_or_max_m},                          // 25
    {&eml_min_or_max_m, nullptr, "eml_scalar_eg", kIndexInt, &eml_scalar_eg_m},             // 26
    {&eml_min_or_max_m, nullptr, "eml_scalexp_alloc", kIndexInt, &eml_scalexp_alloc_m},     // 27
    {&eml_min_or_max_m, "eml_bin_extremum", "eml_index_class", kNone, &eml_index_class_m},  // 28
    {&eml_min_or_max_m, "eml_bin_extremum", "eml_scalar_eg", kIndexInt, &eml_scalar_eg_m},  // 29
    {&eml_matlab_zsvdc_m, nullptr, "max", kIndexInt, &max_m},                               // 30
    {&max_m, nullptr, "eml_min_or_max", kChar, &eml_min_or_max_m},                          // 31
    {&eml_min_or_max_m, nullptr, "eml_scalar_eg", kIndexInt, &eml_scalar_eg_m},             // 32
    {&eml_min_or_max_m, nullptr, "eml_scalexp_alloc", kIndexInt, &eml_scalexp_alloc_m},     // 33
    {&eml_min_or_max_m, "eml_bin_extremum", "eml_scalar_eg", kIndexInt, &eml_scalar_eg_m},  // 34
    {&eml_min_or_max_m, "eml_scalar_bin_extremum", "eml_relop", kHandle, &eml_relop_m},     // 35
    {&eml_relop_m, nullptr, "coder.internal.indexIntRelop", kNone, &indexIntRelop_m},       // 36
    {&indexIntRelop_m, "float_class_contains_indexIntClass", "eml_float_model", kChar,
     &eml_float_model_m},                                                            // 37
    {&indexIntRelop_m, "is_signed_indexIntClass", "intmin", kChar, &intmin_m},       // 38
    {&eml_min_or_max_m, "eml_scalar_bin_extremum", "isnan", kIndexInt, &isnan_m},    // 39
    {&eml_matlab_zsvdc_m, nullptr, "eml_index_minus", kDouble, &eml_index_minus_m},  // 40
    {&eml_index_minus_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},     // 41
    {&eml_matlab_zsvdc_m, nullptr, "max", kDouble, &max_m},                          // 42
    {&eml_matlab_zsvdc_m, nullptr, "eml_int_forloop_overflow_check", kNone,
     &eml_int_forloop_overflow_check_m},                                                // 43
    {&eml_matlab_zsvdc_m, nullptr, "eml_index_times", kIndexInt, &eml_index_times_m},   // 44
    {&eml_index_times_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},        // 45
    {&eml_matlab_zsvdc_m, nullptr, "eml_index_plus", kDouble, &eml_index_plus_m},       // 46
    {&eml_matlab_zsvdc_m, nullptr, "eml_index_minus", kIndexInt, &eml_index_minus_m},   // 47
    {&eml_matlab_zsvdc_m, nullptr, "eml_xnrm2", kDouble, &eml_xnrm2_m},                 // 48
    {&eml_xnrm2_m, nullptr, "eml_blas_inline", kNone, &eml_blas_inline_m},              // 49
    {&eml_xnrm2_m, nullptr, "length", kDouble, &length_m},                              // 50
    {&length_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},                 // 51
    {&eml_xnrm2_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},              // 52
    {&eml_xnrm2_m, nullptr, "eml_refblas_xnrm2", kDouble, &eml_refblas_xnrm2_m},        // 53
    {&eml_refblas_xnrm2_m, nullptr, "abs", kDouble, &abs_m},                            // 54
    {&abs_m, nullptr, "eml_scalar_abs", kDouble, &eml_scalar_abs_m},                    // 55
    {&eml_refblas_xnrm2_m, nullptr, "realmin", kChar, &realmin_m},                      // 56
    {&realmin_m, nullptr, "eml_realmin", kChar, &eml_realmin_m},                        // 57
    {&eml_realmin_m, nullptr, "eml_float_model", kChar, &eml_float_model_m},            // 58
    {&eml_refblas_xnrm2_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},      // 59
    {&eml_refblas_xnrm2_m, nullptr, "eml_index_minus", kDouble, &eml_index_minus_m},    // 60
    {&eml_refblas_xnrm2_m, nullptr, "eml_index_times", kIndexInt, &eml_index_times_m},  // 61
    {&eml_refblas_xnrm2_m, nullptr, "eml_index_plus", kIndexInt, &eml_index_plus_m},    // 62
    {&eml_refblas_xnrm2_m, nullptr, "eml_int_forloop_overflow_check", kNone,
     &eml_int_forloop_overflow_check_m},                                                // 63
    {&eml_matlab_zsvdc_m, nullptr, "eml_div", kDouble, &eml_div_m},                     // 64
    {&eml_matlab_zsvdc_m, nullptr, "eml_xscal", kDouble, &eml_xscal_m},                 // 65
    {&eml_xscal_m, nullptr, "eml_blas_inline", kNone, &eml_blas_inline_m},              // 66
    {&eml_xscal_m, nullptr, "length", kDouble, &length_m},                              // 67
    {&eml_xscal_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},              // 68
    {&eml_xscal_m, nullptr, "eml_scalar_eg", kDouble, &eml_scalar_eg_m},                // 69
    {&eml_xscal_m, nullptr, "eml_refblas_xscal", kDouble, &eml_refblas_xscal_m},        // 70
    {&eml_refblas_xscal_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},      // 71
    {&eml_refblas_xscal_m, nullptr, "eml_index_minus", kIndexInt, &eml_index_minus_m},  // 72
    {&eml_refblas_xscal_m, nullptr, "eml_index_times", kIndexInt, &eml_index_times_m},  // 73
    {&eml_refblas_xscal_m, nullptr, "eml_index_plus", kIndexInt, &eml_index_plus_m},    // 74
    {&eml_refblas_xscal_m, nullptr, "eml_int_forloop_overflow_check", kNone,
     &eml_int_forloop_overflow_check_m},                                               // 75
    {&eml_matlab_zsvdc_m, nullptr, "eml_xdotc", kDouble, &eml_xdotc_m},                // 76
    {&eml_xdotc_m, nullptr, "eml_blas_inline", kNone, &eml_blas_inline_m},             // 77
    {&eml_xdotc_m, nullptr, "eml_xdot", kDouble, &eml_xdot_m},                         // 78
    {&eml_xdot_m, nullptr, "eml_blas_inline", kNone, &eml_blas_inline_m},              // 79
    {&eml_xdot_m, nullptr, "length", kDouble, &length_m},                              // 80
    {&eml_xdot_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},              // 81
    {&eml_xdot_m, nullptr, "eml_refblas_xdot", kDouble, &eml_refblas_xdot_m},          // 82
    {&eml_refblas_xdot_m, nullptr, "eml_refblas_xdotx", kChar, &eml_refblas_xdotx_m},  // 83
    {&eml_refblas_xdotx_m, nullptr, "eml_scalar_eg", kDouble, &eml_scalar_eg_m},       // 84
    {&eml_refblas_xdotx_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},     // 85
    {&eml_refblas_xdotx_m, nullptr, "eml_int_forloop_overflow_check", kNone,
     &eml_int_forloop_overflow_check_m},                                                // 86
    {&eml_refblas_xdotx_m, nullptr, "eml_index_plus", kIndexInt, &eml_index_plus_m},    // 87
    {&eml_matlab_zsvdc_m, nullptr, "eml_xaxpy", kDouble, &eml_xaxpy_m},                 // 88
    {&eml_xaxpy_m, nullptr, "eml_blas_inline", kNone, &eml_blas_inline_m},              // 89
    {&eml_xaxpy_m, nullptr, "length", kDouble, &length_m},                              // 90
    {&eml_xaxpy_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},              // 91
    {&eml_xaxpy_m, nullptr, "eml_scalar_eg", kDouble, &eml_scalar_eg_m},                // 92
    {&eml_xaxpy_m, nullptr, "eml_refblas_xaxpy", kDouble, &eml_refblas_xaxpy_m},        // 93
    {&eml_refblas_xaxpy_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},      // 94
    {&eml_refblas_xaxpy_m, nullptr, "eml_isa_uint", kIndexInt, &eml_isa_uint_m},        // 95
    {&eml_refblas_xaxpy_m, nullptr, "eml_index_minus", kIndexInt, &eml_index_minus_m},  // 96
    {&eml_refblas_xaxpy_m, nullptr, "eml_int_forloop_overflow_check", kNone,
     &eml_int_forloop_overflow_check_m},                                              // 97
    {&eml_refblas_xaxpy_m, nullptr, "eml_index_plus", kIndexInt, &eml_index_plus_m},  // 98
    {&eml_matlab_zsvdc_m, nullptr, "eml_index_plus", kIndexInt, &eml_index_plus_m},   // 99
    {&eml_matlab_zsvdc_m, nullptr, "intmin", kChar, &intmin_m},                       // 100
    {&eml_matlab_zsvdc_m, nullptr, "abs", kDouble, &abs_m},                           // 101
    {&eml_matlab_zsvdc_m, nullptr, "mtimes", kDouble, &mtimes_m},                     // 102
    {&eml_matlab_zsvdc_m, nullptr, "realmin", kChar, &realmin_m},                     // 103
    {&eml_matlab_zsvdc_m, nullptr, "eps", kChar, &eps_m},                             // 104
    {&eps_m, nullptr, "eml_is_float_class", kChar, &eml_is_float_class_m},            // 105
    {&eps_m, nullptr, "eml_eps", kChar, &eml_eps_m},                                  // 106
    {&eml_eps_m, nullptr, "eml_float_model", kChar, &eml_float_model_m},              // 107
    {&eml_matlab_zsvdc_m, nullptr, "eml_error", kChar, &eml_error_m},                 // 108
    {&eml_min_or_max_m, nullptr, "eml_const_nonsingleton_dim", kDouble,
     &eml_const_nonsingleton_dim_m},                                                          // 109
    {&eml_min_or_max_m, "eml_extremum", "eml_scalar_eg", kDouble, &eml_scalar_eg_m},          // 110
    {&eml_min_or_max_m, "eml_extremum", "eml_index_class", kNone, &eml_index_class_m},        // 111
    {&eml_min_or_max_m, "eml_extremum_sub", "eml_index_class", kNone, &eml_index_class_m},    // 112
    {&eml_min_or_max_m, "eml_extremum_sub", "isnan", kDouble, &isnan_m},                      // 113
    {&eml_min_or_max_m, "eml_extremum_sub", "eml_index_plus", kIndexInt, &eml_index_plus_m},  // 114
    {&eml_min_or_max_m, "eml_extremum_sub", "eml_int_forloop_overflow_check", kNone,
     &eml_int_forloop_overflow_check_m},                                           // 115
    {&eml_min_or_max_m, "eml_extremum_sub", "eml_relop", kHandle, &eml_relop_m},   // 116
    {&eml_matlab_zsvdc_m, nullptr, "sqrt", kDouble, &sqrt_m},                      // 117
    {&sqrt_m, nullptr, "eml_error", kChar, &eml_error_m},                          // 118
    {&sqrt_m, nullptr, "eml_scalar_sqrt", kDouble, &eml_scalar_sqrt_m},            // 119
    {&eml_matlab_zsvdc_m, nullptr, "eml_xrotg", kDouble, &eml_xrotg_m},            // 120
    {&eml_xrotg_m, nullptr, "eml_blas_inline", kNone, &eml_blas_inline_m},         // 121
    {&eml_xrotg_m, nullptr, "eml_refblas_xrotg", kDouble, &eml_refblas_xrotg_m},   // 122
    {&eml_refblas_xrotg_m, nullptr, "abs", kDouble, &abs_m},                       // 123
    {&eml_refblas_xrotg_m, nullptr, "mrdivide", kDouble, &mrdivide_p},             // 124
    {&mrdivide_p, nullptr, "rdivide", kDouble, &rdivide_m},                        // 125
    {&rdivide_m, nullptr, "eml_div", kDouble, &eml_div_m},                         // 126
    {&eml_refblas_xrotg_m, nullptr, "sqrt", kDouble, &sqrt_m},                     // 127
    {&eml_refblas_xrotg_m, nullptr, "eml_scalar_eg", kDouble, &eml_scalar_eg_m},   // 128
    {&eml_matlab_zsvdc_m, nullptr, "eml_xrot", kDouble, &eml_xrot_m},              // 129
    {&eml_xrot_m, nullptr, "eml_blas_inline", kNone, &eml_blas_inline_m},          // 130
    {&eml_xrot_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},          // 131
    {&eml_xrot_m, nullptr, "eml_scalar_eg", kDouble, &eml_scalar_eg_m},            // 132
    {&eml_xrot_m, nullptr, "eml_refblas_xrot", kDouble, &eml_refblas_xrot_m},      // 133
    {&eml_refblas_xrot_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},  // 134
    {&eml_refblas_xrot_m, nullptr, "eml_int_forloop_overflow_check", kNone,
     &eml_int_forloop_overflow_check_m},                                             // 135
    {&eml_refblas_xrot_m, nullptr, "mtimes", kDouble, &mtimes_m},                    // 136
    {&eml_refblas_xrot_m, nullptr, "eml_index_plus", kIndexInt, &eml_index_plus_m},  // 137
    {&eml_matlab_zsvdc_m, nullptr, "eml_xswap", kDouble, &eml_xswap_m},              // 138
    {&eml_xswap_m, nullptr, "eml_blas_inline", kNone, &eml_blas_inline_m},           // 139
    {&eml_xswap_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},           // 140
    {&eml_xswap_m, nullptr, "eml_refblas_xswap", kDouble, &eml_refblas_xswap_m},     // 141
    {&eml_refblas_xswap_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},   // 142
    {&eml_refblas_xswap_m, nullptr, "abs", kIndexInt, &abs_m},                       // 143
    {&abs_m, nullptr, "eml_scalar_abs", kIndexInt, &eml_scalar_abs_m},               // 144
    {&eml_refblas_xswap_m, nullptr, "eml_int_forloop_overflow_check", kNone,
     &eml_int_forloop_overflow_check_m},                                              // 145
    {&eml_refblas_xswap_m, nullptr, "eml_index_plus", kIndexInt, &eml_index_plus_m},  // 146
    {&pinv_m, "eml_pinv", "mtimes", kDouble, &mtimes_m},                              // 147
    {&pinv_m, "eml_pinv", "eps", kDouble, &eps_m},                                    // 148
    {&pinv_m, "eml_pinv", "eml_int_forloop_overflow_check", kNone,
     &eml_int_forloop_overflow_check_m},                                                // 149
    {&pinv_m, "eml_pinv", "eml_index_plus", kIndexInt, &eml_index_plus_m},              // 150
    {&pinv_m, "eml_pinv", "eml_div", kDouble, &eml_div_m},                              // 151
    {&pinv_m, "eml_pinv", "eml_xscal", kDouble, &eml_xscal_m},                          // 152
    {&pinv_m, "eml_pinv", "eml_index_plus", kDouble, &eml_index_plus_m},                // 153
    {&pinv_m, "eml_pinv", "eml_xgemm", kChar, &eml_xgemm_m},                            // 154
    {&eml_xgemm_m, nullptr, "eml_blas_inline", kNone, &eml_blas_inline_m},              // 155
    {&eml_xgemm_m, nullptr, "min", kDouble, &min_m},                                    // 156
    {&eml_xgemm_m, nullptr, "mtimes", kDouble, &mtimes_m},                              // 157
    {&eml_xgemm_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},              // 158
    {&eml_xgemm_m, nullptr, "eml_scalar_eg", kDouble, &eml_scalar_eg_m},                // 159
    {&eml_xgemm_m, nullptr, "eml_refblas_xgemm", kChar, &eml_refblas_xgemm_m},          // 160
    {&eml_refblas_xgemm_m, nullptr, "eml_index_minus", kDouble, &eml_index_minus_m},    // 161
    {&eml_refblas_xgemm_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},      // 162
    {&eml_refblas_xgemm_m, nullptr, "eml_scalar_eg", kDouble, &eml_scalar_eg_m},        // 163
    {&eml_refblas_xgemm_m, nullptr, "eml_index_times", kIndexInt, &eml_index_times_m},  // 164
    {&eml_refblas_xgemm_m, nullptr, "eml_index_plus", kIndexInt, &eml_index_plus_m},    // 165
    {&eml_refblas_xgemm_m, nullptr, "eml_int_forloop_overflow_check", kNone,
     &eml_int_forloop_overflow_check_m},                                            // 166
    {&eml_refblas_xgemm_m, nullptr, "eml_index_plus", kDouble, &eml_index_plus_m},  // 167
    {&mtimes_m, nullptr, "eml_index_class", kNone, &eml_index_class_m},             // 168
    {&mtimes_m, nullptr, "eml_scalar_eg", kDouble, &eml_scalar_eg_m},               // 169
    {&mtimes_m, nullptr, "eml_xgemm", kChar, &eml_xgemm_m},                         // 170
};

// Equal rows are part of the count and must not be merged: rows 26, 27 and 29, listed after min,
// return unchanged as rows 32, 33 and 34 after max, and row 99 repeats row 22. The check covers
// the number of rows and not their order or content, so a swapped pair still compiles. Adding a
// row stops the build here until the number is raised. The count in the table below must be raised
// as well: with 171 rows and a count still at 170, the last row would be left out without any
// message. The row numbers at the line ends are kept by hand.
static_assert(sizeof kRows / sizeof kRows[0] == 170);

}  // namespace

// Defined outside the unnamed namespace because c2_metadata.cpp stores its address in
// kChart2Metadata; chart 1's table can stay private, as its metadata is in the same file. A const
// object at namespace scope is local to its file unless it was declared extern before, so the
// header with the declaration has to be included above this definition. The rows themselves stay
// private and are reached through the pointer and the count here, which is the one bound a reader
// of the table has, since no end marker closes the rows.
const ResolvedFunctionTable kChart2ResolvedFunctions = {kRows, 170};
