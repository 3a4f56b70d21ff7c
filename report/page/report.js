/* Session report pages of ob_report. The data comes from a script written beside the page
 * (window.obReport for a session page, window.obIndex for the index); everything is drawn
 * here with Apache ECharts. Long series are reduced to the lowest and highest value per screen
 * column before they are drawn, so no peak is lost; what is computed is never reduced. */
(function () {
  'use strict';

  var PALETTE = ['#1d4e89', '#c0392b', '#2a9d8f', '#e9a23b', '#7b4fa0', '#5d6d7e', '#8c564b', '#17becf',
                 '#bcbd22', '#e377c2', '#7f7f7f', '#9edae5'];
  var charts = [];
  var pendingCharts = 0;
  var building = true;       // charts may finish drawing while later ones are still being made

  function el(tag, attrs, text) {
    var node = document.createElement(tag);
    if (attrs) {
      Object.keys(attrs).forEach(function (k) { node.setAttribute(k, attrs[k]); });
    }
    if (text !== undefined && text !== null) node.textContent = String(text);
    return node;
  }

  function show(id) { document.getElementById(id).hidden = false; }

  function fmt(v, digits) {
    return v === null || v === undefined ? '' : Number(v).toFixed(digits === undefined ? 1 : digits);
  }

  // A table with numbers right-aligned; the first textColumns columns (default 1) hold text.
  function table(headers, rows, rowClass, textColumns) {
    var texts = textColumns || 1;
    var t = el('table', { 'class': 'grid' });
    var head = el('tr');
    headers.forEach(function (h, i) { head.appendChild(el('th', i < texts ? { 'class': 'text' } : null, h)); });
    t.appendChild(el('thead')).appendChild(head);
    var body = el('tbody');
    rows.forEach(function (r, n) {
      var tr = el('tr', rowClass ? { 'class': rowClass(n) } : null);
      r.forEach(function (c, i) {
        var cls = i < texts ? 'text' : (c === '' ? 'none' : '');
        tr.appendChild(el('td', cls ? { 'class': cls } : null, c === '' ? '–' : c));
      });
      body.appendChild(tr);
    });
    t.appendChild(body);
    return t;
  }

  // Sets the marker the browser test waits for once every chart has drawn.
  function chartDrawn() {
    pendingCharts -= 1;
    if (pendingCharts === 0 && !building) setReady();
  }

  function setReady() {
    if (document.getElementById('charts-drawn')) return;
    var marker = el('div', { id: 'charts-drawn', 'data-charts': String(charts.length), hidden: '' });
    marker.setAttribute('data-ms', String(Math.round(performance.now())));
    marker.textContent = charts.map(function (c) { return c.getDom().id; }).join(' ');
    document.body.appendChild(marker);
    document.documentElement.setAttribute('data-charts-drawn', String(charts.length));
  }

  function makeChart(id, option) {
    var chart = echarts.init(document.getElementById(id), null, { renderer: 'canvas' });
    charts.push(chart);
    pendingCharts += 1;
    var done = false;
    chart.on('finished', function () {
      if (!done) {
        done = true;
        chartDrawn();
      }
    });
    option.animation = false;
    option.useUTC = true;      // the times are the logger's clock, shown as they are in the files
    chart.setOption(option);
    return chart;
  }

  var toolbox = {
    right: 8,
    feature: {
      dataZoom: { yAxisIndex: 'none', title: { zoom: 'Zoom on a time range', back: 'Undo zoom' } },
      restore: { title: 'Whole session' },
      saveAsImage: { title: 'Save as image', pixelRatio: 2 }
    }
  };

  // ---- Reducing long series to what a screen column can show ----

  // Series as columns: times (ms) and values; step is the nominal spacing in ms. Returns
  // [time, value] points between t0 and t1 with at most two points (lowest and highest) per
  // column of width (t1 - t0) / columns, and null points where the data has a gap.
  function reduceSeries(times, values, stepMs, t0, t1, columns, intervals) {
    var out = [];
    var n = times.length;
    if (n === 0) return out;
    var lo = 0, hi = n;
    while (lo < hi) { var mid = (lo + hi) >> 1; if (times[mid] < t0) lo = mid + 1; else hi = mid; }
    var first = Math.max(0, lo - 1);
    lo = first; hi = n;
    while (lo < hi) { var m2 = (lo + hi) >> 1; if (times[m2] <= t1) lo = m2 + 1; else hi = m2; }
    var last = Math.min(n - 1, lo);
    var width = (t1 - t0) / Math.max(1, columns);
    var gapMs = stepMs * 1.5;
    var i;
    if (width <= stepMs * 2 || last - first < columns * 2) {
      for (i = first; i <= last; i++) {
        var gapBefore = i > first && times[i] - times[i - 1] > gapMs;
        if (gapBefore) out.push([times[i - 1] + (intervals ? 0 : stepMs), null]);
        // A statistics row holds its value over the interval that ends at its time.
        if (intervals && values[i] !== null && (i === first || gapBefore || values[i - 1] === null || values[i - 1] !== values[i]))
          out.push([times[i] - stepMs, values[i]]);
        out.push([times[i], values[i]]);
      }
      return out;
    }
    var bucket = -1, minI = -1, maxI = -1;
    function flush() {
      if (minI < 0) return;
      if (minI === maxI) out.push([times[minI], values[minI]]);
      else if (minI < maxI) { out.push([times[minI], values[minI]]); out.push([times[maxI], values[maxI]]); }
      else { out.push([times[maxI], values[maxI]]); out.push([times[minI], values[minI]]); }
      minI = maxI = -1;
    }
    for (i = first; i <= last; i++) {
      var b = Math.floor((times[i] - t0) / width);
      var gap = i > first && times[i] - times[i - 1] > gapMs;
      if (b !== bucket || gap) {
        flush();
        if (gap) out.push([times[i - 1] + stepMs, null]);
        bucket = b;
      }
      var v = values[i];
      if (v === null) {
        flush();
        out.push([times[i], null]);
        continue;
      }
      if (minI < 0 || v < values[minI]) minI = i;
      if (maxI < 0 || v > values[maxI]) maxI = i;
    }
    flush();
    return out;
  }

  function absoluteTimes(t0, offsets) {
    var out = new Array(offsets.length);
    for (var i = 0; i < offsets.length; i++) out[i] = (t0 + offsets[i]) * 1000;
    return out;
  }

  // A chart whose line series are reduced anew for the visible time range at every zoom.
  function zoomableLines(id, lines, extra, onZoom) {
    var tMin = Infinity, tMax = -Infinity;
    lines.forEach(function (l) {
      if (l.times.length) {
        tMin = Math.min(tMin, l.times[0] - l.stepMs);
        tMax = Math.max(tMax, l.times[l.times.length - 1]);
      }
    });
    var dom = document.getElementById(id);
    function columns() { return Math.max(200, Math.round(dom.clientWidth || 1000)); }
    function seriesFor(t0, t1) {
      return lines.map(function (l) {
        return { id: l.name, data: reduceSeries(l.times, l.values, l.stepMs, t0, t1, columns(), l.intervals) };
      });
    }
    var option = extra(tMin, tMax);
    option.series = lines.map(function (l, i) {
      return {
        id: l.name, name: l.name, type: 'line', showSymbol: false, connectNulls: false,
        lineStyle: { width: l.width || 1.3 }, color: l.color || PALETTE[i % PALETTE.length],
        z: l.z || 2, emphasis: { disabled: true },
        data: reduceSeries(l.times, l.values, l.stepMs, tMin, tMax, columns(), l.intervals)
      };
    }).concat(option.extraSeries || []);
    delete option.extraSeries;
    var chart = makeChart(id, option);
    var timer = null;
    chart.on('datazoom', function () {
      if (timer) clearTimeout(timer);
      timer = setTimeout(function () {
        var dz = chart.getOption().dataZoom[0];
        var t0 = dz.startValue !== undefined ? dz.startValue : tMin + (tMax - tMin) * dz.start / 100;
        var t1 = dz.endValue !== undefined ? dz.endValue : tMin + (tMax - tMin) * dz.end / 100;
        chart.setOption({ series: seriesFor(t0, t1) });
        if (onZoom) onZoom(t0, t1);
      }, 60);
    });
    return chart;
  }

  function timeAxis(tMin, tMax) {
    return {
      type: 'time', min: tMin, max: tMax,
      axisLabel: {
        hideOverlap: true, color: '#52606d',
        formatter: { year: '{yyyy}', month: '{yyyy}-{MM}', day: '{ee} {MM}-{dd}', hour: '{HH}:{mm}',
                     minute: '{HH}:{mm}', second: '{HH}:{mm}:{ss}', millisecond: '{HH}:{mm}:{ss}', none: '{HH}:{mm}:{ss}' }
      },
      splitLine: { show: true, lineStyle: { color: '#eef2f6' } }
    };
  }

  function levelAxis(name) {
    return {
      type: 'value', name: name, scale: true, nameGap: 12,
      nameTextStyle: { color: '#52606d', align: 'left' },
      axisLabel: { color: '#52606d' }, splitLine: { lineStyle: { color: '#eef2f6' } }
    };
  }

  function timeZoom() {
    return [
      { type: 'inside', xAxisIndex: 0, filterMode: 'none' },
      { type: 'slider', xAxisIndex: 0, filterMode: 'none', height: 22, bottom: 8, labelFormatter: null }
    ];
  }

  function levelTooltip() {
    return {
      trigger: 'axis',
      axisPointer: { type: 'line', snap: false },
      valueFormatter: function (v) { return v === null || v === undefined ? '–' : Number(v).toFixed(1) + ' dB'; }
    };
  }

  // ---- Session page ----

  function sessionPage(d) {
    var w = d.weighting || '';
    var sub = [];
    if (d.start) sub.push(d.start + ' to ' + d.stop);
    if (d.serial) sub.push('logger ' + d.serial);
    document.getElementById('subheading').textContent = sub.join(' · ');

    // Problems first: a consultant must see at once what could not be read.
    var problems = (d.problems || []).concat(d.notes || []);
    if (problems.length) {
      var box = document.getElementById('problems');
      box.appendChild(el('h2', null, d.problems.length ? 'Not everything could be read' : 'Notes'));
      var ul = el('ul');
      problems.forEach(function (p) { ul.appendChild(el('li', null, p)); });
      box.appendChild(ul);
      box.hidden = false;
    }

    var info = document.getElementById('info');
    [['Title', d.title], ['Session', d.name], ['Serial number', d.serial], ['Start', d.start], ['Stop', d.stop],
     ['Frequency weighting', w ? w + '-weighted' : ''], ['Time weighting', d.timeWeighting],
     ['Statistics interval', d.intervalMinutes ? d.intervalMinutes + ' min' : ''],
     ['Leq series', d.leq ? d.leq.seconds + ' s' : 'none'],
     ['Bands', d.spectrum ? d.spectrum.bands.length + ' (' + d.spectrum.weighting + '-weighted, ' +
       d.spectrum.timeWeighting + ')' : 'none'],
     ['Filtered channel', d.filtered ? d.filtered.name : 'none']].forEach(function (r) {
      if (r[1] === undefined || r[1] === null || r[1] === '') return;
      var tr = el('tr');
      tr.appendChild(el('td', null, r[0]));
      tr.appendChild(el('td', null, r[1]));
      info.appendChild(tr);
    });

    // Band files that were read whole are counted on one line; every other file has its own.
    var files = el('ul');
    var goodBands = (d.files || []).filter(function (f) { return f.what === 'band statistics' && !f.problem; });
    (d.files || []).forEach(function (f) {
      if (goodBands.length > 1 && goodBands.indexOf(f) > 0) return;
      var li = el('li', f.problem ? { 'class': 'bad' } : null);
      if (goodBands.length > 1 && f === goodBands[0]) {
        var last = goodBands[goodBands.length - 1];
        li.appendChild(el('span', null, goodBands.length + ' band statistics files, ' + f.name + ' … ' + last.name + ' '));
        li.appendChild(el('span', { 'class': 'count' }, '(' + f.rows + ' rows each)'));
      } else {
        li.appendChild(el('span', null, f.name + ' '));
        li.appendChild(el('span', { 'class': 'count' }, '(' + f.what + (f.rows !== undefined ? ', ' + f.rows + ' rows' : '') + ')'));
      }
      if (f.problem) li.appendChild(el('div', null, (f.partial ? 'Read in part: ' : 'Could not be read: ') + f.problem));
      files.appendChild(li);
    });
    document.getElementById('files').appendChild(files);

    var spectrogram = d.spectrogram ? spectrogramChart(d.spectrogram) : null;
    if (d.general || d.leq) historyChart(d, spectrogram);
    if (d.periods && d.periods.length) periodsTable(d, document.getElementById('periods'));
    if (d.spectrum) spectrumChart(d.spectrum);
    if (d.filtered) filteredChart(d.filtered);
    if (d.hourly && d.hourly.length) hourlyTable(d);
    if (d.quality) qualityNotes(d);
    if (spectrogram) spectrogram.draw(null, null);
    building = false;
    if (pendingCharts === 0) setReady();
  }

  function historyChart(d, spectrogram) {
    show('history-card');
    var w = d.weighting || (d.leq && d.leq.weighting) || '';
    var lines = [];
    var legendSelected = {};
    var g = d.general;
    if (g) {
      var times = absoluteTimes(g.t0, g.t);
      var step = g.intervalSeconds * 1000;
      g.columns.forEach(function (name, c) {
        var shown = name === 'Leq' || name === 'Lmax' || name === 'L10' || name === 'L90' || name === 'Lmin';
        var label = name === 'Leq' ? 'L' + w + 'eq' : name;
        legendSelected[label] = shown;
        var colors = { Leq: '#1d4e89', Lmax: '#c0392b', L10: '#e9a23b', L90: '#2a9d8f', Lmin: '#7b8794' };
        lines.push({
          name: label, times: times, values: g.values[c], stepMs: step, intervals: true,
          color: colors[name] || PALETTE[(c + 4) % PALETTE.length], width: name === 'Leq' ? 2.2 : 1.3, z: name === 'Leq' ? 4 : 2
        });
      });
    }
    if (d.leq) {
      var lt = absoluteTimes(d.leq.t0, d.leq.t);
      var label = 'L' + (d.leq.weighting || w) + 'eq,' + d.leq.seconds + 's';
      legendSelected[label] = true;
      lines.push({ name: label, times: lt, values: d.leq.v, stepMs: d.leq.seconds * 1000, color: '#90a4c0', width: 0.8, z: 1 });
    }
    var marks = [];
    if (g) {
      var lmaxIndex = g.columns.indexOf('Lmax');
      var top = lmaxIndex >= 0 ? g.values[lmaxIndex] : g.values[0];
      var ot = absoluteTimes(g.t0, g.t);
      if (g.overload.length) {
        marks.push({
          name: 'Overload', type: 'scatter', symbol: 'triangle', symbolSize: 9, color: '#b00020', z: 6,
          data: g.overload.map(function (i) { return [ot[i], top[i]]; }),
          tooltip: { trigger: 'item', formatter: function (p) { return 'Overload in the interval ending ' + echarts.time.format(p.value[0], '{yyyy}-{MM}-{dd} {HH}:{mm}', true); } }
        });
        legendSelected.Overload = true;
      }
      if (g.errors.length) {
        marks.push({
          name: 'Gap in interval', type: 'scatter', symbol: 'diamond', symbolSize: 8, color: '#6b2fa0', z: 6,
          data: g.errors.map(function (i) { return [ot[i], top[i]]; })
        });
        legendSelected['Gap in interval'] = true;
      }
    }
    zoomableLines('chart-history', lines, function (tMin, tMax) {
      return {
        color: PALETTE,
        legend: { type: 'scroll', top: 0, left: 0, right: 120, selected: legendSelected },
        grid: { left: 56, right: 24, top: 44, bottom: 64 },
        tooltip: levelTooltip(),
        toolbox: toolbox,
        dataZoom: timeZoom(),
        xAxis: timeAxis(tMin, tMax),
        yAxis: levelAxis('dB' + (w ? '(' + w + ')' : '')),
        extraSeries: marks
      };
    }, spectrogram ? function (t0, t1) { spectrogram.draw(t0, t1); } : null);
  }

  function periodsTable(d, target) {
    show('periods-card');
    var w = d.weighting || '';
    var s = d.settings;
    var names = { day: 'Day', evening: 'Evening', night: 'Night', den: 'Lden' };
    var pad = function (h) { return (h < 10 ? '0' : '') + h + ':00'; };
    document.getElementById('periods-heading').textContent = 'Day, evening and night levels, dB(' + w + ')';
    var rows = d.periods.map(function (p) {
      return [p.period === 'den' ? p.day : p.day, names[p.period],
              p.start.slice(5) + ' – ' + p.end.slice(5), fmt(p.leq, 1),
              p.measured + ' of ' + p.length + ' min',
              p.length ? (100 * p.measured / p.length).toFixed(0) + ' %' : ''];
    });
    target.appendChild(el('p', { 'class': 'hint' },
      'Periods: day from ' + pad(s.dayStart) + ' (' + s.hours[0] + ' h), evening from ' + pad(s.eveningStart) +
      ' (' + s.hours[1] + ' h), night from ' + pad(s.nightStart) + ' (' + s.hours[2] + ' h); Lden penalties ' +
      s.penalties.join(', ') + ' dB. A night belongs to the day on which it began. Lden is given only when every period holds data; nothing is extrapolated.'));
    var div = el('div', { 'class': 'scroll' });
    div.appendChild(table(['Assessment day', 'Period', 'From – to', 'L' + w + 'eq, dB', 'Measured', 'Coverage'], rows,
      function (n) { return d.periods[n].period === 'den' ? 'den' : ''; }, 3));
    target.appendChild(div);
  }

  function spectrumChart(s) {
    show('spectrum-card');
    makeChart('chart-spectrum', {
      legend: { top: 0, left: 0 },
      grid: { left: 56, right: 24, top: 40, bottom: 56 },
      tooltip: { trigger: 'axis', valueFormatter: function (v) { return v === null ? '–' : Number(v).toFixed(1) + ' dB'; } },
      toolbox: { right: 8, feature: { saveAsImage: { title: 'Save as image', pixelRatio: 2 } } },
      xAxis: { type: 'category', data: s.bands, name: 'Hz', axisLabel: { rotate: 60, color: '#52606d', interval: 0, fontSize: 10 } },
      yAxis: Object.assign(levelAxis('dB(' + s.weighting + ')'), {
        // Bands far below the sound can read far below zero; the axis keeps 80 dB under the top.
        min: function (v) { return Math.floor(Math.max(v.min, v.max - 80) / 10) * 10; }
      }),
      series: [
        { name: 'Session Leq', type: 'bar', data: s.leq, color: '#1d4e89', barCategoryGap: '25%' },
        { name: 'Highest Lmax', type: 'line', data: s.lmax, color: '#c0392b', symbol: 'circle', symbolSize: 5 }
      ]
    });
  }

  // The spectrogram: one column per screen column at most, each holding per band the highest
  // Leq of the series values inside it, so a short loud event stays visible at any zoom.
  function spectrogramChart(s) {
    show('spectrogram-card');
    var bands = s.bands.length;
    var times = absoluteTimes(s.t0, s.t);
    // The colour scale spans the 2nd to the 99.8th percentile of all values, from a histogram
    // in whole decibels (sorting millions of values would stall the page).
    var histogram = {}, count = 0, k;
    for (k = 0; k < s.v.length; k++) {
      if (s.v[k] === null) continue;
      var bin = Math.floor(s.v[k]);
      histogram[bin] = (histogram[bin] || 0) + 1;
      count++;
    }
    var bins = Object.keys(histogram).map(Number).sort(function (a, b) { return a - b; });
    function percentile(p) {
      var seen = 0;
      for (var j = 0; j < bins.length; j++) {
        seen += histogram[bins[j]];
        if (seen >= p * count) return bins[j];
      }
      return bins.length ? bins[bins.length - 1] : 0;
    }
    var lowDb = count ? percentile(0.02) : 0;
    var highDb = count ? percentile(0.998) + 1 : 100;
    var stepMs = s.seconds * 1000;
    var dom = document.getElementById('chart-spectrogram');
    var chart = null;
    function build(t0, t1) {
      if (t0 === null) { t0 = times[0] - stepMs; t1 = times[times.length - 1]; }
      var cols = Math.max(20, Math.min(480, Math.round((dom.clientWidth || 600) - 90)));
      var width = Math.max(stepMs, (t1 - t0) / cols);
      cols = Math.max(1, Math.ceil((t1 - t0) / width));
      var labels = new Array(cols);
      var cells = [];
      var colMax = new Array(bands);
      var current = -1, i, b;
      function flush() {
        if (current < 0) return;
        for (b = 0; b < bands; b++) if (colMax[b] !== null) cells.push([current, b, colMax[b]]);
      }
      for (var c = 0; c < cols; c++) labels[c] = t0 + c * width;
      for (i = 0; i < times.length; i++) {
        if (times[i] <= t0 || times[i] > t1 + 1) continue;
        var col = Math.min(cols - 1, Math.floor((times[i] - stepMs - t0) / width + 1e-9));
        if (col < 0) col = 0;
        if (col !== current) {
          flush();
          current = col;
          for (b = 0; b < bands; b++) colMax[b] = null;
        }
        for (b = 0; b < bands; b++) {
          var v = s.v[i * bands + b];
          if (v !== null && (colMax[b] === null || v > colMax[b])) colMax[b] = v;
        }
      }
      flush();
      return { labels: labels, cells: cells, width: width };
    }
    function timeLabel(ms, withSeconds) {
      return echarts.time.format(ms, withSeconds ? '{MM}-{dd} {HH}:{mm}:{ss}' : '{MM}-{dd} {HH}:{mm}', true);
    }
    function option(grid) {
      return {
        tooltip: {
          position: 'top',
          formatter: function (p) {
            var start = grid.labels[p.value[0]];
            var what = grid.width > stepMs ? 'highest ' + s.seconds + ' s Leq' : 'Leq';
            return s.bands[p.value[1]] + ', ' + timeLabel(start, true) + ' – ' + timeLabel(start + grid.width, true) +
              '<br>' + what + ' ' + Number(p.value[2]).toFixed(1) + ' dB(' + s.weighting + ')';
          }
        },
        grid: { left: 64, right: 24, top: 30, bottom: 78 },
        toolbox: { right: 8, top: 0, feature: { saveAsImage: { title: 'Save as image', pixelRatio: 2 } } },
        xAxis: {
          type: 'category', data: grid.labels.map(function (t) { return timeLabel(t, false); }),
          axisLabel: { color: '#52606d', hideOverlap: true }, splitArea: { show: false }
        },
        yAxis: { type: 'category', data: s.bands, name: 'Hz', axisLabel: { color: '#52606d', fontSize: 10 } },
        visualMap: {
          min: Math.floor(lowDb), max: Math.ceil(highDb), calculable: true, orient: 'horizontal', left: 'center',
          bottom: 0, itemHeight: 160, itemWidth: 12, text: ['dB(' + s.weighting + ')', ''],
          inRange: { color: ['#0d0887', '#5302a3', '#8b0aa5', '#b83289', '#db5c68', '#f48849', '#febd2a', '#f0f921'] }
        },
        series: [{ type: 'heatmap', data: grid.cells, progressive: 0, emphasis: { disabled: true } }]
      };
    }
    return {
      draw: function (t0, t1) {
        var grid = build(t0, t1);
        if (!chart) chart = makeChart('chart-spectrogram', option(grid));
        else chart.setOption(option(grid), { replaceMerge: ['series'] });
      }
    };
  }

  function filteredChart(f) {
    show('filtered-card');
    document.getElementById('filtered-heading').textContent = 'Filtered channel: ' + f.name;
    var times = absoluteTimes(f.t0, f.t);
    var step = f.intervalSeconds * 1000;
    zoomableLines('chart-filtered', [
      { name: 'Leq', times: times, values: f.leq, stepMs: step, intervals: true, color: '#1d4e89', width: 2 },
      { name: 'Lmax', times: times, values: f.lmax, stepMs: step, intervals: true, color: '#c0392b' }
    ], function (tMin, tMax) {
      return {
        legend: { top: 0, left: 0 },
        grid: { left: 56, right: 24, top: 40, bottom: 64 },
        tooltip: levelTooltip(),
        toolbox: toolbox,
        dataZoom: timeZoom(),
        xAxis: timeAxis(tMin, tMax),
        yAxis: levelAxis('dB')
      };
    }, null);
  }

  function hourlyTable(d) {
    show('hourly-card');
    var w = d.weighting || '';
    var rows = d.hourly.map(function (h) {
      var l90 = h.l90Low === null ? '' : (h.l90Low === h.l90High ? fmt(h.l90Low) : fmt(h.l90Low) + ' – ' + fmt(h.l90High));
      return [h.hour, fmt(h.leq, 1), fmt(h.lmax), l90, String(h.minutes)];
    });
    var t = table(['Hour from', 'L' + w + 'eq', 'L' + w + 'max', 'L' + w + '90 (lowest – highest)', 'Minutes'], rows);
    document.getElementById('hourly').appendChild(t);
  }

  function qualityNotes(d) {
    show('quality-card');
    var q = d.quality;
    var dl = el('dl', { 'class': 'quality' });
    function item(title, text, cls) {
      dl.appendChild(el('dt', null, title));
      dl.appendChild(el('dd', cls ? { 'class': cls } : null, text));
    }
    function list(times) {
      var shown = times.slice(0, 12).join(', ');
      return times.length > 12 ? shown + ' and ' + (times.length - 12) + ' more' : shown;
    }
    item('Intervals with overload', q.overload.length ? q.overload.length + ': ' + list(q.overload) : 'none',
         q.overload.length ? 'warn' : 'ok');
    item('Intervals with a gap in the level records', q.errors.length ? q.errors.length + ': ' + list(q.errors) : 'none',
         q.errors.length ? 'warn' : 'ok');
    item('Gaps of one interval or longer', q.gaps.length ?
         q.gaps.slice(0, 12).map(function (g) { return g.from + ' – ' + g.to + ' (' + g.minutes + ' min)'; }).join('; ') +
         (q.gaps.length > 12 ? ' and ' + (q.gaps.length - 12) + ' more' : '') : 'none', q.gaps.length ? 'warn' : 'ok');
    if (q.lowestBattery) item('Lowest battery value', fmt(q.lowestBattery.value) + ' at ' + q.lowestBattery.at);
    document.getElementById('quality').appendChild(dl);
  }

  // ---- Index page ----

  function indexPage(x) {
    document.getElementById('subheading').textContent =
      x.sessions.length + ' session' + (x.sessions.length === 1 ? '' : 's') + ' in ' + x.directory;
    var rows = x.sessions.map(function (s) {
      return [s.name, s.title || '', s.start || '', s.stop || '',
              s.weighting ? s.weighting + ' / ' + (s.timeWeighting || '') : '',
              s.intervalMinutes ? s.intervalMinutes + ' min' : '',
              s.problems ? s.problems + ' problem' + (s.problems === 1 ? '' : 's') + ' reading files' : 'all files read'];
    });
    var t = table(['Session', 'Title', 'Start', 'Stop', 'Weighting', 'Interval', 'Files'], rows, null, 5);
    var trs = t.querySelectorAll('tbody tr');
    x.sessions.forEach(function (s, i) {
      var cell = trs[i].firstChild;
      cell.textContent = '';
      cell.appendChild(el('a', { href: s.page }, s.name));
      if (s.problems) trs[i].lastChild.className = 'warn';
    });
    document.getElementById('sessions').appendChild(t);
    var holder = document.getElementById('session-periods');
    x.sessions.forEach(function (s) {
      if (!s.periods || !s.periods.length) return;
      var card = el('section', { 'class': 'card' });
      var h = el('h2');
      h.appendChild(el('a', { href: s.page }, s.name));
      card.appendChild(h);
      var sub = el('div');
      card.appendChild(sub);
      holder.appendChild(card);
      var w = s.weighting || '';
      var names = { day: 'Day', evening: 'Evening', night: 'Night', den: 'Lden' };
      var rows2 = s.periods.map(function (p) {
        return [p.day, names[p.period], p.start.slice(5) + ' – ' + p.end.slice(5), fmt(p.leq, 1),
                p.measured + ' of ' + p.length + ' min'];
      });
      var div = el('div', { 'class': 'scroll' });
      div.appendChild(table(['Assessment day', 'Period', 'From – to', 'L' + w + 'eq, dB', 'Measured'], rows2,
        function (n) { return s.periods[n].period === 'den' ? 'den' : ''; }, 3));
      sub.appendChild(div);
    });
    setReady();
  }

  window.addEventListener('resize', function () { charts.forEach(function (c) { c.resize(); }); });
  document.addEventListener('DOMContentLoaded', function () {
    if (window.obReport) sessionPage(window.obReport);
    else if (window.obIndex) indexPage(window.obIndex);
  });
})();
