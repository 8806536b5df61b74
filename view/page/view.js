// The run view's script: the arm in 3D at the chosen time, the charts over
// time with a cursor at that time, and the header's figures. Every number it
// draws comes from the page's data, which the program computed: the joints'
// places from the trace's joint angles with the blocks' own kinematics, |det J|
// from chart 2's Jacobian. Nothing here knows the arm's link lengths.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import uPlot from 'uplot';

const run = JSON.parse(document.getElementById('varnholt-run').textContent);
const frames = run.frames;
const frameCount = frames.t.length;

// JSON has no NaN: the program writes null for it.
const number = (v) => (v === null ? NaN : v);
const pointOf = (flat, i) => [number(flat[3 * i]), number(flat[3 * i + 1]), number(flat[3 * i + 2])];

// --- the header ---------------------------------------------------------------

function format(v, digits = 4) {
  if (v === null || v === undefined) return '—';
  if (!Number.isFinite(v)) return String(v);
  if (v === 0) return '0';
  return Math.abs(v) >= 1e-3 && Math.abs(v) < 1e5 ? String(+v.toPrecision(digits)) : v.toExponential(digits - 1);
}

function fill(list, entries) {
  for (const [term, value] of entries) {
    const item = document.createElement('div');
    const dt = document.createElement('dt');
    const dd = document.createElement('dd');
    dt.textContent = term;
    dd.textContent = value;
    item.append(dt, dd);
    list.append(item);
  }
}

function fillHeader() {
  const r = run.run;
  const s = run.summary;
  fill(document.getElementById('settings'), [
    ['solver', r.solver ?? 'not recorded in the trace'],
    ['gain K', r.gain === null ? 'not recorded in the trace' : `${format(r.gain)} 1/s`],
    ['step', `${format(r.first_step)} s`],
    ['time', `${format(r.t_first)} to ${format(r.t_last)} s`],
    ['samples', String(r.samples)],
    ['q(0)', r.q0.map((q) => format(q)).join(', ') + ' rad'],
    ['shown', `${frameCount} frames, ${r.columns} columns of ${format(r.column_width)} s`],
  ]);
  const entries = [
    ['error initial / final', `${format(s.initial_error, 3)} / ${format(s.final_error, 3)}`],
  ];
  if (s.locked_on) {
    entries.push([`locked on (error ≤ ${format(s.tolerance, 1)})`, `t = ${format(s.lock_on_time)} s`]);
    entries.push(['worst error after lock-on',
      `${format(s.worst_after_lock_on, 3)} at t = ${format(s.worst_after_lock_on_time)} s`]);
  } else {
    entries.push(['did not lock on: smallest error',
      `${format(s.smallest_error, 3)} at t = ${format(s.smallest_error_time)} s`]);
  }
  if (s.settled) {
    entries.push(['steady tracking',
      `from t = ${format(s.settled_from)} s, worst ${format(s.worst_steady, 3)} at t = ${format(s.worst_steady_time)} s`]);
  }
  entries.push(['nearest to singular',
    `|det J| = ${format(s.smallest_determinant, 3)} at t = ${format(s.smallest_determinant_time)} s`]);
  fill(document.getElementById('summary'), entries);
}

// --- the scene ----------------------------------------------------------------

const colors = { arm: 0x3a5a8c, joint: 0x1d232b, end: 0xe0702a, path: 0xe0702a, reference: 0x2a9d5c };

// A link is a unit cylinder stretched and turned from one joint to the next.
const yAxis = new THREE.Vector3(0, 1, 0);
function placeLink(mesh, a, b) {
  const from = new THREE.Vector3(...a);
  const direction = new THREE.Vector3(...b).sub(from);
  const length = direction.length();
  mesh.visible = Number.isFinite(length) && length > 0;
  if (!mesh.visible) return;
  mesh.position.copy(from).addScaledVector(direction, 0.5);
  mesh.scale.set(1, length, 1);
  mesh.quaternion.setFromUnitVectors(yAxis, direction.divideScalar(length));
}

function lineOf(flatPoints, color) {
  const positions = new Float32Array(flatPoints.map(number));
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
  return new THREE.Line(geometry, new THREE.LineBasicMaterial({ color }));
}

function createScene(container) {
  let renderer;
  try {
    renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
  } catch (e) {
    const note = document.createElement('p');
    note.className = 'note';
    note.textContent = 'This browser offers no WebGL: the arm cannot be drawn (the charts still show the run).';
    container.append(note);
    return null;
  }
  renderer.setPixelRatio(window.devicePixelRatio);
  renderer.setClearColor(0xffffff);
  container.append(renderer.domElement);

  const scene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(40, 1, 0.01, 100);
  camera.up.set(0, 0, 1);  // joint 1 turns about z, the arm's vertical
  camera.position.set(3.2, -3.4, 2.2);
  const controls = new OrbitControls(camera, renderer.domElement);
  controls.target.set(0, 0, -0.2);
  controls.update();

  scene.add(new THREE.AmbientLight(0xffffff, 1.2));
  const sun = new THREE.DirectionalLight(0xffffff, 2.0);
  sun.position.set(2, -3, 5);
  scene.add(sun);

  // The floor grid lies below everything the run reaches.
  let lowest = 0;
  for (const flat of [frames.end, frames.p_ref, frames.elbow, frames.wrist])
    for (let i = 2; i < flat.length; i += 3) if (flat[i] !== null) lowest = Math.min(lowest, flat[i]);
  const grid = new THREE.GridHelper(4, 20, 0xb8bec8, 0xdde1e6);
  grid.rotation.x = Math.PI / 2;
  grid.position.z = lowest - 0.15;
  scene.add(grid);
  scene.add(new THREE.AxesHelper(0.4));

  const armMaterial = new THREE.MeshStandardMaterial({ color: colors.arm, roughness: 0.6 });
  const jointMaterial = new THREE.MeshStandardMaterial({ color: colors.joint, roughness: 0.5 });
  const base = new THREE.Mesh(new THREE.CylinderGeometry(0.12, 0.16, 1, 32), armMaterial);
  base.rotation.x = Math.PI / 2;  // a cylinder stands on y; the base on z, under the origin
  base.scale.y = grid.position.z < 0 ? -grid.position.z : 0.3;
  base.position.z = -base.scale.y / 2;
  scene.add(base);

  const addMesh = (geometry, material) => {
    const mesh = new THREE.Mesh(geometry, material);
    scene.add(mesh);
    return mesh;
  };
  const linkGeometry = new THREE.CylinderGeometry(0.035, 0.035, 1, 20);
  const links = [0, 1, 2, 3].map(() => addMesh(linkGeometry, armMaterial));
  const jointGeometry = new THREE.SphereGeometry(0.06, 24, 16);
  const joints = [0, 1, 2, 3].map(() => addMesh(jointGeometry, jointMaterial));
  const endPoint = addMesh(new THREE.SphereGeometry(0.05, 24, 16),
    new THREE.MeshStandardMaterial({ color: colors.end }));
  const referencePoint = addMesh(new THREE.SphereGeometry(0.045, 24, 16),
    new THREE.MeshStandardMaterial({ color: colors.reference }));
  const referencePath = lineOf(frames.p_ref, colors.reference);
  scene.add(referencePath);
  const endPath = lineOf(frames.end, colors.path);
  scene.add(endPath);

  let renders = 0;
  const render = () => {
    renderer.render(scene, camera);
    renders += 1;
  };
  const resize = () => {
    const width = container.clientWidth;
    const height = container.clientHeight;
    renderer.setSize(width, height);
    camera.aspect = width / height;
    camera.updateProjectionMatrix();
    render();
  };
  controls.addEventListener('change', render);
  window.addEventListener('resize', resize);
  resize();

  return {
    renderer, camera, endPoint, referencePoint, joints, endPath,
    get renders() { return renders; },
    show(i) {
      const points = [[0, 0, 0], pointOf(frames.shoulder, i), pointOf(frames.elbow, i),
        pointOf(frames.wrist, i), pointOf(frames.end, i)];
      for (let k = 0; k < 4; ++k) {
        placeLink(links[k], points[k], points[k + 1]);
        joints[k].position.set(...points[k]);
      }
      endPoint.position.set(...points[4]);
      referencePoint.position.set(...pointOf(frames.p_ref, i));
      endPath.geometry.setDrawRange(0, i + 1);
      render();
    },
  };
}

// --- the charts ---------------------------------------------------------------

const chartLooks = {
  angles: { title: 'joint angles q [rad]', labels: ['q1', 'q2', 'q3'] },
  rates: { title: 'joint rates q̇ [rad/s]', labels: ['q̇1', 'q̇2', 'q̇3'] },
  error: { title: 'tracking error |p_ref − p| [m], log scale', labels: ['error'] },
  determinant: { title: '|det J|: zero where the arm is singular', labels: ['|det J|'] },
};
const curveColors = ['#3a5a8c', '#e0702a', '#2a9d5c'];

// Puts a chart's cursor, and with it its legend's values, at time t.
function cursorTo(u, t) {
  const left = u.valToPos(t, 'x');
  if (Number.isFinite(left)) u.setCursor({ left, top: 0 }, false);
  u.redraw(false, false);
}

const chartHeight = 150;

// A log axis labelled at whole decades, at most six of them: its default
// minor lines, nine a decade over ten decades, would grey the chart over.
function decades(self, axisIndex, min, max) {
  const lo = Math.floor(Math.log10(min));
  const hi = Math.ceil(Math.log10(max));
  const step = Math.max(1, Math.ceil((hi - lo) / 5));
  const splits = [];
  for (let e = lo; e <= hi; e += step) {
    const v = Number(`1e${e}`);  // 10 ** e is a rounding off for some e, and then no decade
    if (v >= min * (1 - 1e-9) && v <= max * (1 + 1e-9)) splits.push(v);
  }
  return splits;
}
// A log axis hands over null for the ticks it leaves unlabelled.
const exponent = (v) => (v === null ? null : v.toExponential(0).replace('e+', 'e'));

function createCharts(container, timeOfMarker, onPick, onReady) {
  const width = () => Math.max(300, container.clientWidth - 2);
  const charts = run.charts.map((chart) => {
    const look = chartLooks[chart.name];
    const element = document.createElement('div');
    element.className = 'chart';
    container.append(element);
    // A log axis cannot show zero: such a point is a gap.
    const values = chart.values.map((curve) => (chart.log ? curve.map((v) => (v > 0 ? v : null)) : curve));
    const marker = {
      hooks: {
        draw: (u) => {
          const x = u.valToPos(timeOfMarker(), 'x', true);
          const { top, height } = u.bbox;
          u.ctx.save();
          u.ctx.strokeStyle = '#c0392b';
          u.ctx.lineWidth = 1.5 * devicePixelRatio;
          u.ctx.beginPath();
          u.ctx.moveTo(x, top);
          u.ctx.lineTo(x, top + height);
          u.ctx.stroke();
          u.ctx.restore();
        },
      },
    };
    const u = new uPlot({
      title: look.title,
      width: width(),
      height: chartHeight,
      scales: { x: { time: false }, y: chart.log ? { distr: 3, log: 10 } : {} },
      series: [
        { label: 't [s]', value: (self, v) => (v === null ? '—' : format(v, 6)) },
        ...look.labels.map((label, k) => ({
          label, stroke: curveColors[k], width: 1.5, value: (self, v) => (v === null ? '—' : format(v, 6)),
        })),
      ],
      axes: [{}, chart.log
        ? { size: 60, splits: decades, filter: (self, splits) => splits, values: (self, splits) => splits.map(exponent) }
        : { size: 60 }],
      cursor: { sync: { key: 'varnholt' }, y: false, drag: { x: false, y: false } },
      plugins: [marker],
      hooks: { ready: [(self) => onReady(self)] },
    }, [chart.t, ...values], element);
    // A click on a chart moves the time there.
    u.over.addEventListener('click', () => {
      if (u.cursor.left >= 0) onPick(u.posToVal(u.cursor.left, 'x'));
    });
    return u;
  });
  window.addEventListener('resize', () => charts.forEach((u) => u.setSize({ width: width(), height: chartHeight })));
  return charts;
}

// --- time ---------------------------------------------------------------------

// The last frame at or before t (the first for a t before it).
function frameAt(t) {
  let lo = 0;
  let hi = frameCount - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (frames.t[mid] <= t) lo = mid; else hi = mid - 1;
  }
  return lo;
}

// The frame nearest to t.
function frameNearest(t) {
  const i = frameAt(t);
  return i + 1 < frameCount && frames.t[i + 1] - t < t - frames.t[i] ? i + 1 : i;
}

const speeds = [0.1, 0.25, 0.5, 1, 2, 5, 10, 100, 1000];

function start() {
  fillHeader();
  const slider = document.getElementById('slider');
  const timeText = document.getElementById('time');
  const play = document.getElementById('play');
  const speed = document.getElementById('speed');
  for (const s of speeds) speed.add(new Option(`×${s}`, String(s), s === 1, s === 1));
  slider.max = String(frameCount - 1);

  let current = 0;
  let chartsReady = 0;
  const scene = createScene(document.getElementById('scene'));
  // A chart is laid out a moment after it is made: its cursor goes to the
  // current time once it is.
  const charts = createCharts(document.getElementById('charts'), () => frames.t[current],
    (t) => show(frameNearest(t)), (u) => {
      chartsReady += 1;
      cursorTo(u, frames.t[current]);
    });

  function show(i) {
    current = Math.max(0, Math.min(frameCount - 1, i));
    slider.value = String(current);
    const t = frames.t[current];
    timeText.value = `t = ${format(t, 5)} s`;
    if (scene) scene.show(current);
    for (const u of charts) cursorTo(u, t);
  }

  // Playing runs the run's own time at the chosen speed, from where it is.
  let playing = false;
  let playTime = 0;
  let lastStamp = 0;
  function tick(stamp) {
    if (!playing) return;
    playTime += ((stamp - lastStamp) / 1000) * Number(speed.value);
    lastStamp = stamp;
    const i = frameAt(playTime);
    if (i !== current) show(i);
    if (current === frameCount - 1) setPlaying(false);
    else requestAnimationFrame(tick);
  }
  function setPlaying(on) {
    playing = on;
    play.textContent = on ? 'Pause' : 'Play';
    if (!on) return;
    if (current === frameCount - 1) show(0);
    playTime = frames.t[current];
    lastStamp = performance.now();
    requestAnimationFrame(tick);
  }
  play.addEventListener('click', () => setPlaying(!playing));
  slider.addEventListener('input', () => {
    show(Number(slider.value));
    playTime = frames.t[current];
  });
  show(0);

  // What a test (or a curious user at the console) can ask of the page: the
  // scene's and the charts' own state, not the data it was drawn from.
  window.varnholtView = {
    frameCount,
    webgl: scene !== null,
    get ready() { return chartsReady === charts.length; },
    get playing() { return playing; },
    get frame() { return current; },
    get time() { return frames.t[current]; },
    get renders() { return scene ? scene.renders : 0; },
    frameTimes: () => frames.t.slice(),
    show,
    showTime: (t) => show(frameNearest(t)),
    endPoint: () => (scene ? scene.endPoint.position.toArray() : null),
    joints: () => (scene ? scene.joints.map((j) => j.position.toArray()) : null),
    referencePoint: () => (scene ? scene.referencePoint.position.toArray() : null),
    pathPoints: () => (scene ? scene.endPath.geometry.drawRange.count : 0),
    // Where the end point is drawn on the canvas, in CSS pixels from its top left.
    endPointOnCanvas: () => {
      if (!scene) return null;
      const p = scene.endPoint.position.clone().project(scene.camera);
      const canvas = scene.renderer.domElement;
      return [(p.x + 1) / 2 * canvas.clientWidth, (1 - p.y) / 2 * canvas.clientHeight];
    },
    cursors: () => charts.map((u) => ({
      chart: run.charts[charts.indexOf(u)].name,
      left: u.cursor.left,
      index: u.cursor.idx,
      time: u.cursor.idx === null || u.cursor.idx === undefined ? null : u.data[0][u.cursor.idx],
    })),
  };
}

start();
