/* Drives the events table of a session page in the browser test: once the charts are drawn it
 * clicks the first Kt figure of the assessment (the time history must zoom to its interval and the
 * spectrum show that interval's, its tone marked), then
 * the row of the last event (the time history must zoom to it with 30 s either side),
 * then plays that event's clip, and writes what happened as data-test-* attributes of the page. */
(function () {
  'use strict';
  var root = document.documentElement;
  function note(key, value) { root.setAttribute('data-test-' + key, String(value)); }
  var tries = 0;
  function start() {
    if (!root.getAttribute('data-charts-drawn')) {
      if (++tries < 300) setTimeout(start, 100); else note('result', 'the charts never drew');
      return;
    }
    var kt = window.obReport.assessment.rows.filter(function (r) { return r.ktT; })[0];
    var cell = document.querySelector('#assessment td.link');
    if (!kt || !cell) { note('result', 'no Kt figure to click'); return; }
    note('kt-expected', kt.ktT[0] * 1000 + '/' + kt.ktT[1] * 1000);
    cell.click();
    setTimeout(function () {
      note('kt-zoom', root.getAttribute('data-zoom') || 'none');
      note('kt-heading', document.getElementById('spectrum-heading').textContent);
      events();
    }, 800);
  }
  function events() {
    var list = window.obReport.events.list;
    var e = list[list.length - 1];
    var row = document.querySelector('#events-table tbody tr[data-event="' + e.n + '"]');
    if (!row) { note('result', 'no row for event ' + e.n); return; }
    note('zoom-before', root.getAttribute('data-zoom') || 'none');
    note('zoom-expected', Math.round((e.startT - 30) * 1000) + '/' + Math.round((e.endT + 30) * 1000));
    row.click();
    setTimeout(function () {
      note('zoom-after', root.getAttribute('data-zoom') || 'none');
      note('chosen', document.querySelectorAll('#events-table tr.chosen').length);
      var audio = document.getElementById('event-audio');
      audio.addEventListener('loadedmetadata', function () { note('duration', audio.duration.toFixed(1)); });
      audio.addEventListener('error', function () { note('audio', 'error ' + (audio.error ? audio.error.code : '')); });
      audio.addEventListener('ended', function () { note('audio', 'ended at ' + audio.currentTime.toFixed(1)); });
      row.querySelector('button.play').click();
    }, 800);
  }
  start();
})();
