// The MATLAB library files the three charts' scripts resolved calls to, each
// with its time stamps: one entry per file, shared by every chart's table.
#pragma once

#include "model/chart/metadata/resolved_functions.h"

namespace eml_file {

// elfun
extern const ResolvedFile sin_m, eml_scalar_sin_m, cos_m, eml_scalar_cos_m, abs_m, eml_scalar_abs_m,
    sqrt_m, eml_scalar_sqrt_m;
// elmat
extern const ResolvedFile intmax_m, intmin_m, isfinite_m, isinf_m, isnan_m, length_m, realmin_m,
    eps_m;
// datafun
extern const ResolvedFile min_m, max_m;
// ops
extern const ResolvedFile mtimes_m, mrdivide_p, rdivide_m;
// matfun
extern const ResolvedFile pinv_m, svd_m;
// eml
extern const ResolvedFile eml_index_class_m, eml_scalar_eg_m, eml_int_forloop_overflow_check_m,
    eml_error_m, eml_index_plus_m, eml_index_minus_m, eml_index_times_m, eml_min_or_max_m,
    eml_scalexp_alloc_m, eml_relop_m, eml_float_model_m, eml_realmin_m, eml_div_m, eml_isa_uint_m,
    eml_is_float_class_m, eml_eps_m, eml_const_nonsingleton_dim_m;
// shared/coder
extern const ResolvedFile indexIntRelop_m;
// eml/blas
extern const ResolvedFile eml_blas_inline_m, eml_xnrm2_m, eml_xscal_m, eml_xdotc_m, eml_xdot_m,
    eml_xaxpy_m, eml_xrotg_m, eml_xrot_m, eml_xswap_m, eml_xgemm_m;
// eml/blas/refblas
extern const ResolvedFile eml_refblas_xnrm2_m, eml_refblas_xscal_m, eml_refblas_xdot_m,
    eml_refblas_xdotx_m, eml_refblas_xaxpy_m, eml_refblas_xrotg_m, eml_refblas_xrot_m,
    eml_refblas_xswap_m, eml_refblas_xgemm_m;
// eml/lapack
extern const ResolvedFile eml_xgesvd_m, eml_lapack_xgesvd_m, eml_matlab_zsvdc_m;

}  // namespace eml_file
