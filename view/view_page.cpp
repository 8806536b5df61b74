// The view page: its fixed text around the run's data.
#include "view/view_page.h"

#include <charconv>
#include <cmath>

#include "sim/engine/error.h"
#include "sim/engine/simulation.h"
#include "view/page_text.h"

namespace view {

namespace {

// JSON text, numbers appended without a format string to parse each time.
// Given a file, it goes there a chunk at a time as it is made: the page's
// half a megabyte of data then never waits whole in memory, grown and copied
// and its pages faulted in.
class Json {
 public:
  explicit Json(sim::AtomicFile* file = nullptr) : file_(file) {
    if (file_) text.reserve(kChunk + kChunkSlack);
  }
  std::string text;  // what is not yet in the file

  // Hands the rest to the file (throws its I/O error).
  void flush() {
    if (!file_) return;
    file_->write(text.data(), text.size());
    text.clear();
  }

  // Every digit a double needs to read back the same (the shortest such).
  void exact(double v) { number(v, 0); }
  // Seven significant digits: a chart's value, finer than its pixels.
  void chart_value(double v) { number(v, 7); }
  void key(const char* name) {
    separate();
    text += '"';
    text += name;
    text += "\":";
    first_ = true;
  }
  void open(char bracket) {
    separate();
    text += bracket;
    first_ = true;
  }
  void close(char bracket) {
    text += bracket;
    first_ = false;
  }
  void literal(const char* word) {
    separate();
    text += word;
  }
  void string(const char* value) {  // our own names only: nothing to escape
    separate();
    text += '"';
    text += value;
    text += '"';
  }

 private:
  void separate() {
    if (!first_) text += ',';
    first_ = false;
  }
  void number(double v, int precision) {
    separate();
    if (!std::isfinite(v)) {  // JSON has no NaN or infinity: the page reads null as a gap
      text += "null";
      return;
    }
    char digits[32];
    const std::to_chars_result r = precision ? std::to_chars(digits, digits + sizeof digits, v,
                                                             std::chars_format::general, precision)
                                             : std::to_chars(digits, digits + sizeof digits, v);
    text.append(digits, r.ptr);
    if (text.size() >= kChunk) flush();
  }
  // A chunk fills the file's writes; the slack takes the keys between two
  // numbers without growing the text.
  static constexpr std::size_t kChunk = 64 * 1024;
  static constexpr std::size_t kChunkSlack = 1024;
  sim::AtomicFile* file_;
  bool first_ = true;
};

void exact_field(Json* json, const char* name, double v) {
  json->key(name);
  json->exact(v);
}

void flag_field(Json* json, const char* name, bool v) {
  json->key(name);
  json->literal(v ? "true" : "false");
}

void write_run(Json* json, const ViewPoints& points) {
  const RunDescription& d = points.description();
  json->key("run");
  json->open('{');
  exact_field(json, "samples", static_cast<double>(points.samples()));
  exact_field(json, "t_first", points.first().t);
  exact_field(json, "t_last", points.last().t);
  exact_field(json, "first_step", points.first_step());
  json->key("q0");
  json->open('[');
  for (double q : points.first().q) json->exact(q);
  json->close(']');
  json->key("solver");
  if (d.solver) json->string(sim::solver_name(*d.solver));
  else json->literal("null");
  json->key("gain");
  if (d.gain) json->exact(*d.gain);
  else json->literal("null");
  exact_field(json, "columns", points.columns());
  exact_field(json, "column_width", points.column_width());
  json->close('}');
}

void write_summary(Json* json, const ViewPoints& points) {
  const sim::TrackingStats& s = points.stats();
  json->key("summary");
  json->open('{');
  exact_field(json, "initial_error", s.initial_error());
  exact_field(json, "final_error", s.final_error());
  exact_field(json, "tolerance", s.tolerance());
  flag_field(json, "locked_on", s.locked_on());
  if (s.locked_on()) {
    exact_field(json, "lock_on_time", s.lock_on_time());
    exact_field(json, "worst_after_lock_on", s.worst_after_lock_on());
    exact_field(json, "worst_after_lock_on_time", s.worst_after_lock_on_time());
  }
  flag_field(json, "settled", s.settled());
  if (s.settled()) {
    exact_field(json, "settled_from", s.settled_from());
    exact_field(json, "worst_steady", s.worst_steady());
    exact_field(json, "worst_steady_time", s.worst_steady_time());
  }
  exact_field(json, "smallest_error", s.smallest_error());
  exact_field(json, "smallest_error_time", s.smallest_error_time());
  exact_field(json, "smallest_determinant", points.smallest_determinant());
  exact_field(json, "smallest_determinant_time", points.smallest_determinant_time());
  json->close('}');
}

// Each field a column over the frames; a point's three coordinates one after
// the other.
void write_frames(Json* json, const std::vector<Frame>& frames) {
  auto scalars = [&](const char* name, auto value_of) {
    json->key(name);
    json->open('[');
    for (const Frame& f : frames) json->exact(value_of(f));
    json->close(']');
  };
  auto points = [&](const char* name, auto point_of) {
    json->key(name);
    json->open('[');
    for (const Frame& f : frames)
      for (double v : point_of(f)) json->exact(v);
    json->close(']');
  };
  json->key("frames");
  json->open('{');
  scalars("t", [](const Frame& f) { return f.row.t; });
  points("q", [](const Frame& f) { return f.row.q; });
  points("qdot", [](const Frame& f) { return f.row.qdot; });
  points("p_ref", [](const Frame& f) { return f.row.p_ref; });
  points("shoulder", [](const Frame& f) { return f.pose.shoulder; });
  points("elbow", [](const Frame& f) { return f.pose.elbow; });
  points("wrist", [](const Frame& f) { return f.pose.wrist; });
  points("end", [](const Frame& f) { return f.pose.end; });
  scalars("error", [](const Frame& f) { return f.row.error; });
  scalars("determinant", [](const Frame& f) { return f.determinant; });
  json->close('}');
}

void write_charts(Json* json, const ViewPoints& points) {
  json->key("charts");
  json->open('[');
  for (const ChartCurves& chart : kCharts) {
    const ChartPoints p = points.chart(chart);
    json->open('{');
    json->key("name");
    json->string(chart.name);
    flag_field(json, "log", chart.log_scale);
    json->key("t");
    json->open('[');
    for (double t : p.t) json->exact(t);
    json->close(']');
    json->key("values");
    json->open('[');
    for (const std::vector<double>& curve : p.values) {
      json->open('[');
      for (double v : curve) json->chart_value(v);
      json->close(']');
    }
    json->close(']');
    json->close('}');
  }
  json->close(']');
}

void write_data(Json* json, const ViewPoints& points) {
  json->open('{');
  write_run(json, points);
  write_summary(json, points);
  write_frames(json, points.frames());
  write_charts(json, points);
  json->close('}');
  json->flush();
}

}  // namespace

std::string view_data_json(const ViewPoints& points) {
  Json json;
  write_data(&json, points);
  return std::move(json.text);
}

std::unique_ptr<sim::AtomicFile> write_view_page(const std::string& path,
                                                 const ViewPoints& points) {
  if (points.samples() == 0)
    throw sim::Error(sim::Error::kInput,
                     "cannot write " + path + ": a view needs at least one sample");
  // The page's fixed text goes straight from where the program holds it.
  auto file = std::make_unique<sim::AtomicFile>(path);
  file->write(kPageBeforeData, kPageBeforeDataSize);
  Json data(file.get());
  write_data(&data, points);
  file->write(kPageAfterData, kPageAfterDataSize);
  file->finish();
  return file;
}

}  // namespace view
