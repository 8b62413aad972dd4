// Shared by every page of the default site. The generated scripts use the older browsers'
// idioms: custom attributes read as properties, document.all(...) and document.all.tags(...).
(function()
  {
  var Names=["Path","Page","Node","MaxPage","LastPage","ActualWidth"];
  for (var Loop=0;Loop<Names.length;Loop++)
    (function(Name)
      {
      if (!(Name in HTMLElement.prototype))
        Object.defineProperty(HTMLElement.prototype,Name,
          {get:function(){return this.getAttribute(Name);},set:function(Value){this.setAttribute(Name,Value);},configurable:true});
      })(Names[Loop]);
  if (document.all && !document.all.tags)
    document.all.tags=function(Tag){return document.getElementsByTagName(Tag);};
  })();
function getSearchItem(Name)
  {
  var Pairs=location.search.substring(1).split("&");
  for (var Loop=0;Loop<Pairs.length;Loop++)
    {
    var Pair=Pairs[Loop].split("=");
    if (Pair[0]==Name)
      return Pair.length>1?Pair[1]:"";
    }
  return "";
  }
function IntToHex(Value,Width)
  {
  var ValStr=Value.toString(16);
  while (ValStr.length<Width)
    ValStr="0"+ValStr;
  return ValStr.toUpperCase();
  }
function ShowMenuStatus(Unit)
  {
  var Total=getSearchItem("Articles");
  if (Total!="")
    document.getElementById("Status").innerHTML="\u5171"+Total+Unit+"\uff0c\u7b2c"+getSearchItem("Current")+"/"+getSearchItem("Pages")+"\u9875";
  }
function ShowRelatedButtons()
  {
  var Kinds=[["Article","\u6587\u7ae0"],["Picture","\u56fe\u7247"],["Table","\u8868\u683c"],["Advert","\u5e7f\u544a"],["Format","\u7248\u9762"]];
  var Html="";
  for (var Loop=0;Loop<Kinds.length;Loop++)
    {
    var Target=getSearchItem(Kinds[Loop][0]);
    if (Target!="")
      Html+="<span class=\"Button\" onclick=\"ShowRelated('"+Kinds[Loop][0]+"','"+Target+"')\">"+Kinds[Loop][1]+"</span> ";
    }
  document.getElementById("Related").innerHTML=Html;
  }
