// The MATLAB library files the charts' scripts resolved calls to, with the
// time stamps the compilation recorded for each.
#include "model/chart/metadata/eml_library_files.h"

namespace eml_file {

// Defines constant records, one per library file, that the charts' resolved-call rows point to
// instead of repeating a path and its stamps. The builder follows a row's pointer, copies the path
// into the "resolved" field and the four stamp words into their own fields, so a value changed
// here changes in each row that names the file. A record can also serve as a row's caller, and its
// path then begins the context text. The EML prefix is joined to the literal after it at compile
// time, so a record holds one complete string.
#define EML "[ILXE]$matlabroot$/toolbox/eml/lib/matlab/"

// The values follow the field order of ResolvedFile: path, file time low and high, then ".m" file
// time low and high. Here the path becomes
// "[ILXE]$matlabroot$/toolbox/eml/lib/matlab/elfun/sin.m". The seconds fit in the low word, so the
// high word stays 0. The header's extern declaration must be seen before the definition: a const
// object at namespace scope is otherwise private to its source file, and the tables that name it
// would not link.
const ResolvedFile sin_m = {EML "elfun/sin.m", 1286851150u, 0, 0, 0};
const ResolvedFile eml_scalar_sin_m = {EML "elfun/eml_scalar_sin.m", 1286851136u, 0, 0, 0};
const ResolvedFile cos_m = {EML "elfun/cos.m", 1286851106u, 0, 0, 0};
const ResolvedFile eml_scalar_cos_m = {EML "elfun/eml_scalar_cos.m", 1286851122u, 0, 0, 0};
const ResolvedFile abs_m = {EML "elfun/abs.m", 1286851094u, 0, 0, 0};
const ResolvedFile eml_scalar_abs_m = {EML "elfun/eml_scalar_abs.m", 1286851112u, 0, 0, 0};
const ResolvedFile sqrt_m = {EML "elfun/sqrt.m", 1286851152u, 0, 0, 0};
const ResolvedFile eml_scalar_sqrt_m = {EML "elfun/eml_scalar_sqrt.m", 1286851138u, 0, 0, 0};

const ResolvedFile intmax_m = {EML "elmat/intmax.m", 1311287716u, 0, 0, 0};
const ResolvedFile intmin_m = {EML "elmat/intmin.m", 1311287714u, 0, 0, 0};
const ResolvedFile isfinite_m = {EML "elmat/isfinite.m", 1286851086u, 0, 0, 0};
const ResolvedFile isinf_m = {EML "elmat/isinf.m", 1286851088u, 0, 0, 0};
const ResolvedFile isnan_m = {EML "elmat/isnan.m", 1286851090u, 0, 0, 0};
const ResolvedFile length_m = {EML "elmat/length.m", 1303146206u, 0, 0, 0};
const ResolvedFile realmin_m = {EML "elmat/realmin.m", 1307683232u, 0, 0, 0};
const ResolvedFile eps_m = {EML "elmat/eps.m", 1326760394u, 0, 0, 0};

// A stamp does not identify a file: max.m below and intmax.m above both carry 1311287716. Rows
// therefore refer to the record itself, and its path tells the files apart.
const ResolvedFile min_m = {EML "datafun/min.m", 1311287718u, 0, 0, 0};
const ResolvedFile max_m = {EML "datafun/max.m", 1311287716u, 0, 0, 0};

// The suffix of a record's name is the file's extension, _m or _p. For a ".m" file the last two
// words are 0, and the builder still writes them out as mFileTimeLo and mFileTimeHi.
const ResolvedFile mtimes_m = {EML "ops/mtimes.m", 1289552092u, 0, 0, 0};
// The one ".p" file: its second stamp is that of the ".m" it was built from.
const ResolvedFile mrdivide_p = {EML "ops/mrdivide.p", 1342843344u, 0, 1319762366u, 0};
const ResolvedFile rdivide_m = {EML "ops/rdivide.m", 1286851244u, 0, 0, 0};

const ResolvedFile pinv_m = {EML "matfun/pinv.m", 1286851228u, 0, 0, 0};
const ResolvedFile svd_m = {EML "matfun/svd.m", 1286851230u, 0, 0, 0};

const ResolvedFile eml_index_class_m = {EML "eml/eml_index_class.m", 1323202978u, 0, 0, 0};
const ResolvedFile eml_scalar_eg_m = {EML "eml/eml_scalar_eg.m", 1286851196u, 0, 0, 0};
const ResolvedFile eml_int_forloop_overflow_check_m = {EML "eml/eml_int_forloop_overflow_check.m",
                                                       1311287712u, 0, 0, 0};
const ResolvedFile eml_error_m = {EML "eml/eml_error.m", 1305345600u, 0, 0, 0};
const ResolvedFile eml_index_plus_m = {EML "eml/eml_index_plus.m", 1286851168u, 0, 0, 0};
const ResolvedFile eml_index_minus_m = {EML "eml/eml_index_minus.m", 1286851166u, 0, 0, 0};
const ResolvedFile eml_index_times_m = {EML "eml/eml_index_times.m", 1286851170u, 0, 0, 0};
const ResolvedFile eml_min_or_max_m = {EML "eml/eml_min_or_max.m", 1311287720u, 0, 0, 0};
const ResolvedFile eml_scalexp_alloc_m = {EML "eml/eml_scalexp_alloc.m", 1286851198u, 0, 0, 0};
const ResolvedFile eml_relop_m = {EML "eml/eml_relop.m", 1326760398u, 0, 0, 0};
const ResolvedFile eml_float_model_m = {EML "eml/eml_float_model.m", 1326760396u, 0, 0, 0};
const ResolvedFile eml_realmin_m = {EML "eml/eml_realmin.m", 1307683238u, 0, 0, 0};
const ResolvedFile eml_div_m = {EML "eml/eml_div.m", 1313380910u, 0, 0, 0};
const ResolvedFile eml_isa_uint_m = {EML "eml/eml_isa_uint.m", 1286851164u, 0, 0, 0};
const ResolvedFile eml_is_float_class_m = {EML "eml/eml_is_float_class.m", 1286851162u, 0, 0, 0};
const ResolvedFile eml_eps_m = {EML "eml/eml_eps.m", 1326760390u, 0, 0, 0};
const ResolvedFile eml_const_nonsingleton_dim_m = {EML "eml/eml_const_nonsingleton_dim.m",
                                                   1286851184u, 0, 0, 0};

// Written out in full because EML does not fit: both the bracketed tag, [IXE] in place of [ILXE],
// and the folder differ.
const ResolvedFile indexIntRelop_m = {
    "[IXE]$matlabroot$/toolbox/shared/coder/coder/+coder/+internal/indexIntRelop.m", 1326760722u, 0,
    0, 0};

const ResolvedFile eml_blas_inline_m = {EML "eml/blas/eml_blas_inline.m", 1299109166u, 0, 0, 0};
const ResolvedFile eml_xnrm2_m = {EML "eml/blas/eml_xnrm2.m", 1299109176u, 0, 0, 0};
const ResolvedFile eml_xscal_m = {EML "eml/blas/eml_xscal.m", 1299109178u, 0, 0, 0};
const ResolvedFile eml_xdotc_m = {EML "eml/blas/eml_xdotc.m", 1299109174u, 0, 0, 0};
const ResolvedFile eml_xdot_m = {EML "eml/blas/eml_xdot.m", 1299109170u, 0, 0, 0};
const ResolvedFile eml_xaxpy_m = {EML "eml/blas/eml_xaxpy.m", 1299109168u, 0, 0, 0};
const ResolvedFile eml_xrotg_m = {EML "eml/blas/eml_xrotg.m", 1299109180u, 0, 0, 0};
const ResolvedFile eml_xrot_m = {EML "eml/blas/eml_xrot.m", 1299109178u, 0, 0, 0};
const ResolvedFile eml_xswap_m = {EML "eml/blas/eml_xswap.m", 1299109182u, 0, 0, 0};
const ResolvedFile eml_xgemm_m = {EML "eml/blas/eml_xgemm.m", 1299109172u, 0, 0, 0};

// The refblas files need records apart from their eml/blas namesakes, since path and stamp both
// differ: eml_xnrm2.m has 1299109176, this one 1299109192.
const ResolvedFile eml_refblas_xnrm2_m = {EML "eml/blas/refblas/eml_refblas_xnrm2.m", 1299109192u,
                                          0, 0, 0};
const ResolvedFile eml_refblas_xscal_m = {EML "eml/blas/refblas/eml_refblas_xscal.m", 1299109196u,
                                          0, 0, 0};
const ResolvedFile eml_refblas_xdot_m = {EML "eml/blas/refblas/eml_refblas_xdot.m", 1299109184u, 0,
                                         0, 0};
const ResolvedFile eml_refblas_xdotx_m = {EML "eml/blas/refblas/eml_refblas_xdotx.m", 1299109186u,
                                          0, 0, 0};
const ResolvedFile eml_refblas_xaxpy_m = {EML "eml/blas/refblas/eml_refblas_xaxpy.m", 1299109190u,
                                          0, 0, 0};
const ResolvedFile eml_refblas_xrotg_m = {EML "eml/blas/refblas/eml_refblas_xrotg.m", 1299109198u,
                                          0, 0, 0};
const ResolvedFile eml_refblas_xrot_m = {EML "eml/blas/refblas/eml_refblas_xrot.m", 1299109194u, 0,
                                         0, 0};
const ResolvedFile eml_refblas_xswap_m = {EML "eml/blas/refblas/eml_refblas_xswap.m", 1299109200u,
                                          0, 0, 0};
const ResolvedFile eml_refblas_xgemm_m = {EML "eml/blas/refblas/eml_refblas_xgemm.m", 1299109188u,
                                          0, 0, 0};

const ResolvedFile eml_xgesvd_m = {EML "eml/lapack/eml_xgesvd.m", 1286851262u, 0, 0, 0};
// The longest path here, at 81 characters. As a caller with a subfunction it still leaves 429
// characters for that name in the 512-byte context buffer, after the "!" and the terminator; a
// longer text would be cut without an error.
const ResolvedFile eml_lapack_xgesvd_m = {EML "eml/lapack/internal/eml_lapack_xgesvd.m",
                                          1286851256u, 0, 0, 0};
const ResolvedFile eml_matlab_zsvdc_m = {EML "eml/lapack/matlab/eml_matlab_zsvdc.m", 1295284866u, 0,
                                         0, 0};

#undef EML

}  // namespace eml_file
