// Stands in for the front end's build until it exists: shows what app_status answers.
const app = document.getElementById('app');
app.textContent = 'Korvanta';
fetch('/ipc/app_status', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' })
  .then((response) => response.text())
  .then((text) => {
    const pre = document.createElement('pre');
    pre.textContent = text;
    app.appendChild(pre);
  });
